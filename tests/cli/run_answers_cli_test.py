#!/usr/bin/env python3
"""quorlin-cli run --json gives a script what it acts on, over two simulated
programmers: the run's identity, per programmer its serial number, times and
standalone counts; a read of one programmer does not fail the other; NG chips
of a standalone wait exit 1; read --image-out writes the chip's range."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

CLI = SIM = None
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles", "msp430_f1.hex")
CHIP = "MSP430F149x"
ISO_UTC = r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$"


class RunAnswers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.sim_dir = os.path.join(self.folder, "station")
        os.mkdir(self.sim_dir)
        self.sim = subprocess.Popen([SIM, "--count", "2", "--program-dir", self.sim_dir, "--chip", CHIP,
                                     "--standalone", "C2=2*OK,NG"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        config = os.path.join(self.sim_dir, "ConfigFxz.ini")
        deadline = time.monotonic() + 10
        while not os.path.exists(config) and time.monotonic() < deadline:
            time.sleep(0.05)

    def tearDown(self):
        self.sim.terminate()
        self.sim.wait(10)
        shutil.rmtree(self.folder)

    def run_cli(self, *args):
        result = subprocess.run([CLI, "run", "--program-dir", self.sim_dir, "--chip", CHIP, "--file", SOURCE,
                                 "--json", *args], capture_output=True, text=True, timeout=120)
        return result.returncode, json.loads(result.stdout), result.stderr

    def test_automatic_run_reports_identity_serial_numbers_and_times(self):
        code, out, err = self.run_cli("--set", "CheckBoxSN=1", "--set", "ChkBoxPCSN=1", "auto")
        self.assertEqual(code, 0, err)
        self.assertRegex(out["Version"], r"^\d+\.\d+")
        self.assertEqual((out["ChipName"], out["ObjFileName"], out["Project"]), (CHIP, "msp430_f1.hex", None))
        self.assertIn("MainCrc16", out)
        self.assertEqual([c["SerialNumber"] for c in out["Channels"]], ["0x00000000", "0x00000001"])
        for channel in out["Channels"]:
            self.assertRegex(channel["StartedAt"], ISO_UTC)
            self.assertRegex(channel["EndedAt"], ISO_UTC)
            self.assertGreaterEqual(channel["DurationMs"], 0)

    def test_a_read_uses_one_programmer_and_writes_the_chip_range(self):
        image = os.path.join(self.folder, "read.bin")
        code, out, err = self.run_cli("--image-out", image, "read")
        self.assertEqual(code, 0, err)
        self.assertEqual([c["Outcome"] for c in out["Channels"]], ["good", "idle"])
        self.assertNotIn("SerialNumber", out["Channels"][0])
        self.assertEqual(os.path.getsize(image), 0x10000)  # 0 to MainFlashEnd of this chip

    def test_ng_chips_of_a_standalone_wait_exit_one(self):
        code, out, err = self.run_cli("--standalone-wait-ms", "1000", "download")
        self.assertEqual(code, 1, err)
        self.assertEqual([(c["StandaloneOk"], c["StandaloneNg"]) for c in out["Channels"]], [(0, 0), (2, 1)])
        self.assertIn("C2 NG=1", err)


if __name__ == "__main__":
    CLI, SIM = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1])
