#!/usr/bin/env python3
"""quorlin-cli load of ELF files: a Cortex-M0+ program that arm-none-eabi-gcc
builds here loads into the image that arm-none-eabi-objcopy's Intel HEX of
the same file gives, checksums and NONMAIN included; so do the MSP430
fixtures and their HEX twins. A refused file fails with its reason."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

CLI = None
ELF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "elf")
PROGRAM = os.path.join(ELF, "cortex_m0")
# Every value of the load that the file format must not change.
SAME = ("FileRangeStart", "FileRangeEnd", "FileAcc32", "MainCrc16", "MainAcc16", "ImageAcc32", "ImageCrc32",
        "NonmainInFile", "ImageLoaded", "LocksChips", "Nonmain", "LineErrorCount", "OutsideChip")


class ElfLoad(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def load(self, chip, path, tag):
        image = os.path.join(self.folder, tag + "-main.bin")
        nonmain = os.path.join(self.folder, tag + "-nonmain.bin")
        result = subprocess.run([CLI, "load", "--chip", chip, path, "--image-out", image, "--nonmain-out", nonmain],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = json.loads(result.stdout)
        with open(image, "rb") as a, open(nonmain, "rb") as b:
            return out, a.read(), b.read()

    def assert_same_load(self, chip, elf, hex_file):
        elf_out, elf_main, elf_nonmain = self.load(chip, elf, "elf")
        hex_out, hex_main, hex_nonmain = self.load(chip, hex_file, "hex")
        for key in SAME:
            self.assertEqual(elf_out[key], hex_out[key], key)
        self.assertTrue(elf_main == hex_main, "main flash images differ")
        self.assertTrue(elf_nonmain == hex_nonmain, "NONMAIN images differ")
        with open(elf, "rb") as f:
            self.assertEqual(elf_out["FileCrc32"], zlib.crc32(f.read()))
        # The summary and the NONMAIN detail lines read alike, but for the file CRC.
        def details(out):
            return [line for line in out["Panel"]
                    if not re.match(r"> \d+:\d\d:\d\d", line) and "CRC32 AccChkSum" not in line]
        self.assertEqual(details(elf_out), details(hex_out))
        return elf_out

    def test_arm_gcc_program_loads_like_its_objcopy_hex(self):
        compiler = shutil.which("arm-none-eabi-gcc")
        self.assertIsNotNone(compiler, "arm-none-eabi-gcc is missing: scripts/deps.sh installs gcc-arm-none-eabi")
        elf = os.path.join(self.folder, "app.elf")
        hex_file = os.path.join(self.folder, "app.hex")
        subprocess.run([compiler, "-mcpu=cortex-m0plus", "-mthumb", "-O2", "-g", "-nostdlib", "-ffreestanding",
                        "-T", os.path.join(PROGRAM, "app.ld"), os.path.join(PROGRAM, "app.c"), "-o", elf],
                       check=True)
        subprocess.run(["arm-none-eabi-objcopy", "-O", "ihex", elf, hex_file], check=True)
        out = self.assert_same_load("MSPM0G3507xx", elf, hex_file)
        self.assertTrue(out["NonmainInFile"])
        self.assertEqual(out["FileRangeEnd"], 0x41C001FF)
        self.assertEqual(out["OutsideChip"], [])
        # The NONMAIN section's CRC fields were repaired as for a HEX file.
        self.assertTrue(any(line.startswith("> NONMAIN BCR Configuration CRC32 = 0x") for line in out["Panel"]))

    def test_msp430_fixtures_load_like_their_hex_twins(self):
        for elf, hex_file in (("msp430_two.elf", "msp430_two.hex"), ("msp430_ti.out", "msp430_ti.hex")):
            with self.subTest(elf):
                self.assert_same_load("MSP430F149x", os.path.join(ELF, elf), os.path.join(ELF, hex_file))

    def test_refused_file_fails_with_its_reason(self):
        result = subprocess.run([CLI, "load", "--chip", "MSPM0G3507xx", os.path.join(ELF, "msp430_two.elf")],
                                capture_output=True, text=True, timeout=60)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("ELF 文件的机器类型是 MSP430，所选芯片需要 ARM，未加载！", result.stderr)
        out = json.loads(result.stdout)
        self.assertFalse(out["ImageLoaded"])


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
