#!/usr/bin/env python3
"""quorlin-cli save-project, project, save and run --project as production
scripts run them: real processes, JSON on stdout, exit codes 0, 1 and 2."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CLI = None
SIM = None
OBJFILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles")
LOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "locks")
SOURCE = os.path.join(OBJFILES, "msp430_f1.hex")
CHIP = "MSP430F149x"


def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


class ProjectCommands(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.project = os.path.join(self.folder, "line 3.POV")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def save_project(self):
        result = cli("save-project", "--chip", CHIP, "--file", SOURCE, "--set", "CheckBoxCtrl=1",
                     "--set", "SpinEditNum=100", "--out", self.project)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_saved_project_loads_with_its_settings_and_checksums(self):
        saved = self.save_project()
        result = cli("project", self.project)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = json.loads(result.stdout)
        self.assertEqual(out["Result"], 0)
        self.assertEqual(out["Message"], "Project File Open Success!")
        self.assertEqual(out["ChipName"], CHIP)
        self.assertEqual(out["ObjFileName"], "msp430_f1.hex")
        # The checksums are flat fields, named as load and run name them.
        for name in ("FileCrc32", "ImageCrc32", "MainCrc16", "InfoCrc16", "NonmainAcc16"):
            self.assertEqual(out[name], saved[name], name)
        self.assertEqual(out["Settings"]["CountLimitOn"], 15)
        self.assertEqual(out["Settings"]["CountLimit"], 100)
        self.assertEqual(out["Settings"]["MainFlashEnd"], 0xFFFF)

    def test_refused_files_exit_one_and_bad_input_two(self):
        self.save_project()
        with open(self.project, "rb") as f:
            data = bytearray(f.read())
        data[5000] ^= 0x01
        with open(self.path("bad.POV"), "wb") as f:
            f.write(data)
        with open(self.path("other.POV"), "wb") as f:
            f.write(b"@C000\r\nq\r\n")
        for name, result_code, message in [("bad.POV", 16, "Project File Data Has Been Corrupted!"),
                                           ("other.POV", 5, "Not Valid Orvane Project File!")]:
            with self.subTest(name):
                result = cli("project", self.path(name))
                self.assertEqual(result.returncode, 1)
                out = json.loads(result.stdout)
                self.assertEqual((out["Result"], out["Message"]), (result_code, message))
                self.assertNotIn("ChipName", out)
        for args in (["project"], ["project", self.path("missing.POV")],
                     ["save-project", "--chip", CHIP, "--file", SOURCE],
                     ["save-project", "--chip", CHIP, "--file", SOURCE, "--out", self.project, "--set", "Nope=1"],
                     ["save", "--chip", CHIP, "--file", SOURCE, "--bin", "a", "--txt", "b"]):
            with self.subTest(args):
                result = cli(*args)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertTrue(result.stderr.startswith("quorlin-cli: "))

    def test_an_image_with_a_bad_line_is_not_saved_as_a_project(self):
        with open(SOURCE) as f:
            lines = f.read().splitlines()
        lines[1] = lines[1][:9] + ("0" if lines[1][9] != "0" else "1") + lines[1][10:]  # its check fails
        with open(self.path("corrupt.hex"), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
        result = cli("save-project", "--chip", CHIP, "--file", self.path("corrupt.hex"), "--out", self.project)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("目标文件有 1 行数据错误", result.stderr)
        self.assertFalse(os.path.exists(self.project))

    def test_save_writes_each_layout(self):
        outputs = {"--bin": self.path("main.bin"), "--txt": self.path("image.txt"),
                   "--bsl": self.path("bsl.txt")}
        for option, out in outputs.items():
            with self.subTest(option):
                result = cli("save", "--chip", CHIP, "--file", SOURCE, option, out)
                self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.path.getsize(outputs["--bin"]), 0x10000)
        with open(outputs["--txt"], "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[0], b"@1000")
        self.assertEqual(lines[-2:], [b"q", b""])
        # The text file loads back into the image the original file gave.
        images = []
        for source in (SOURCE, outputs["--txt"]):
            image = self.path("image-%d.bin" % len(images))
            result = cli("load", "--chip", CHIP, source, "--image-out", image)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(image, "rb") as f:
                images.append(f.read()[0x1000:0x10000])
        self.assertEqual(images[0], images[1])

    def test_project_says_whether_it_locks_chips(self):
        cases = [("fr2433_plain.txt", False), ("fr2433_signature.txt", True)]
        for name, locks in cases:
            with self.subTest(name):
                saved = cli("save-project", "--chip", "MSP430FR2433", "--file", os.path.join(LOCKS, name),
                            "--out", self.project)
                self.assertEqual(saved.returncode, 0, saved.stderr)
                out = json.loads(cli("project", self.project).stdout)
                self.assertEqual(out["LocksChips"], locks)

    def start_sim(self, sim_dir, dump_dir):
        os.mkdir(sim_dir)
        driver = os.path.join(sim_dir, "OrvaneDRVs")
        os.mkdir(driver)
        self.assertEqual(cli("make-driver", "--out", os.path.join(driver, "MSPM0LXFDRV.QDR")).returncode, 0)
        sim = subprocess.Popen([SIM, "--count", "2", "--program-dir", sim_dir, "--dump-dir", dump_dir, "--chip",
                                "MSPM0G3507xx"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        config = os.path.join(sim_dir, "ConfigFxz.ini")
        deadline = time.monotonic() + 10
        while not os.path.exists(config) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(config))
        return sim

    def dump(self, sim, dump_dir):
        """The programmers' memories and counts, as the simulator writes them on SIGUSR1."""
        state = os.path.join(dump_dir, "C1-state.txt")
        if os.path.exists(state):
            os.remove(state)
        sim.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + 10
        while not os.path.exists(state) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)
        with open(state) as f:
            heard = int(next(line for line in f if line.startswith("heard ")).split()[1])
        with open(os.path.join(dump_dir, "C1-info.bin"), "rb") as f:
            return heard, f.read()

    def test_run_refuses_a_nonmain_with_no_way_back_unless_allowed(self):
        sim_dir, dump_dir = self.path("sim"), self.path("dump")
        os.mkdir(dump_dir)
        sim = self.start_sim(sim_dir, dump_dir)
        try:
            args = ("run", "--program-dir", sim_dir, "--chip", "MSPM0G3507xx", "--file",
                    os.path.join(LOCKS, "mspm0g_protect_forever.txt"), "--wait-ms", "2000")
            heard_before, _ = self.dump(sim, dump_dir)
            refused = cli(*args, "erase", "nonmain")
            self.assertEqual(refused.returncode, 2, refused.stderr)
            self.assertIn("--allow-permanent-lock", refused.stderr)
            heard, nonmain = self.dump(sim, dump_dir)
            self.assertLessEqual(heard - heard_before, 1)  # the search's identity request alone
            self.assertEqual(nonmain[0x4C:0x4E], b"\xff\xff")

            allowed = cli(*args, "--allow-permanent-lock", "--json", "nonmain")
            self.assertEqual(allowed.returncode, 0, allowed.stderr)
            self.assertEqual([c["Outcome"] for c in json.loads(allowed.stdout)["Channels"]], ["good", "good"])
            _, nonmain = self.dump(sim, dump_dir)
            self.assertEqual(nonmain[0x4C:0x4E], b"\xfe\xff")
        finally:
            sim.terminate()
            sim.wait(10)

    def test_run_takes_chip_image_and_settings_from_the_project(self):
        self.save_project()
        sim_dir = self.path("sim")
        os.mkdir(sim_dir)
        sim = subprocess.Popen([SIM, "--count", "2", "--program-dir", sim_dir],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            config = os.path.join(sim_dir, "ConfigFxz.ini")
            deadline = time.monotonic() + 10
            while not os.path.exists(config) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(config))
            result = cli("run", "--program-dir", sim_dir, "--project", self.project, "--json", "erase",
                         "program", "verify")
            self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
            out = json.loads(result.stdout)
            self.assertEqual([c["Outcome"] for c in out["Channels"]], ["good", "good"])
            both = cli("run", "--program-dir", sim_dir, "--project", self.project, "--chip", CHIP, "erase")
            self.assertEqual(both.returncode, 2)
        finally:
            sim.terminate()
            sim.wait(10)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    SIM = sys.argv.pop(1)
    unittest.main()
