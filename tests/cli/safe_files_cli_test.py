#!/usr/bin/env python3
"""Files the tools write in place of older ones, and the ports a connection file
may name, as a station meets them: a symlink planted at a temporary name, a
full disk, read-only targets, and a ConfigFxz.ini naming the console."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

CLI = None
SIM = None
OBJFILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles")
SOURCE = os.path.join(OBJFILES, "msp430_f1.hex")
CHIP = "MSP430F149x"


def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class SafeFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_a_symlink_at_the_temporary_name_costs_no_other_file(self):
        write(self.path("victim"), b"precious")
        os.symlink(self.path("victim"), self.path("out.POV.part"))
        result = cli("save-project", "--chip", CHIP, "--file", SOURCE, "--out", self.path("out.POV"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(self.path("victim")), b"precious")
        self.assertEqual(cli("project", self.path("out.POV")).returncode, 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["out.POV", "out.POV.part", "victim"])

    def test_a_full_disk_keeps_the_older_driver(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small tmpfs needs root")
        disk = self.path("disk")
        os.mkdir(disk)
        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk], capture_output=True,
                               text=True)
        if mount.returncode != 0:
            self.skipTest("cannot mount a tmpfs here: " + mount.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", disk])
        driver = os.path.join(disk, "MSPM0LXFDRV.QDR")
        self.assertEqual(cli("make-driver", "--out", driver).returncode, 0)
        older = read(driver)
        try:
            with open(os.path.join(disk, "filler"), "wb") as f:
                while True:
                    f.write(b"F" * 4096)
                    f.flush()
        except OSError:
            pass
        payload = self.path("payload.bin")
        write(payload, bytes(range(256)) * 63)
        result = cli("make-driver", "--out", driver, "--payload", payload)
        self.assertEqual(result.returncode, 2)
        self.assertIn("No space left on device", result.stderr)
        self.assertIn(driver, result.stderr)
        self.assertEqual(read(driver), older)
        self.assertEqual(sorted(os.listdir(disk)), ["MSPM0LXFDRV.QDR", "filler"])

    def test_read_only_targets_are_refused_and_kept(self):
        image = self.path("fw.bin")
        write(image, bytes(range(256)) * 16)
        for name, args in [("driver.QDR", ["make-driver", "--out"]),
                           ("QuorlinX.FWR", ["make-firmware", "--image", image, "--end", "0x1FFF", "--out"]),
                           ("image.bin", ["load", "--chip", CHIP, SOURCE, "--image-out"])]:
            with self.subTest(name):
                target = self.path(name)
                write(target, b"keep me")
                os.chmod(target, 0o444)
                result = cli(*args, target)
                self.assertEqual(result.returncode, 2)
                self.assertIn("Cannot write file " + target + ": Permission denied", result.stderr)
                self.assertEqual(read(target), b"keep me")


class ConnectionFileDevices(unittest.TestCase):
    def test_the_console_and_other_devices_are_left_out_and_the_programmer_is_found(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        sim_dir = os.path.join(folder, "sim")
        os.mkdir(sim_dir)
        sim = subprocess.Popen([SIM, "--count", "1", "--program-dir", sim_dir],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            config = os.path.join(sim_dir, "ConfigFxz.ini")
            deadline = time.monotonic() + 10
            while not os.path.exists(config) and time.monotonic() < deadline:
                time.sleep(0.05)
            with open(config) as f:
                pty = [line.split("=", 1)[1].strip() for line in f if line.startswith("DEV1=")][0]
            station = os.path.join(folder, "station")
            os.mkdir(station)
            os.symlink("/dev/console", os.path.join(station, "ttyUSB0"))
            with open(os.path.join(station, "ConfigFxz.ini"), "w") as f:
                f.write("; line 3\n[Connection]\nDEV1=%s\nDEV2=/dev/null\nDEV3=%s\n"
                        % (os.path.join(station, "ttyUSB0"), pty))
            result = cli("find", "--program-dir", station)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            # Each line after its time stamp; only the programmer's port is searched.
            lines = [line.split(" ", 2)[2] for line in result.stdout.splitlines()]
            self.assertEqual(lines, ["ConfigFxz.ini：%s 是本机的控制台或终端，不是编程器的串口，已忽略"
                                     % os.path.join(station, "ttyUSB0"),
                                     "ConfigFxz.ini：/dev/null 不是串口，已忽略",
                                     "查找设备1............",
                                     "C1: Found Device : Quorlin V1.0!"])
        finally:
            sim.terminate()
            sim.wait(10)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    SIM = sys.argv.pop(1)
    unittest.main()
