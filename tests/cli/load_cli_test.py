#!/usr/bin/env python3
"""quorlin-cli load as a production script runs it: a real process, JSON on
stdout, exit code 2 and a message on stderr for a file it cannot load."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

CLI = None
OBJFILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles")
LOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "locks")


def run(*args):
    return subprocess.run([CLI, "load", *args], capture_output=True, text=True, timeout=60)


def hex_record(address, data, checksum=None):
    body = [len(data), address >> 8, address & 0xFF, 0, *data]
    if checksum is None:
        checksum = -sum(body) & 0xFF
    return ":" + "".join(f"{b:02X}" for b in body + [checksum])


class LoadCommand(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def test_image_matches_srec_cat(self):
        if shutil.which("srec_cat") is None:
            self.skipTest("srec_cat is not installed")
        source = os.path.join(OBJFILES, "mspm0_objcopy.hex")
        image = os.path.join(self.folder, "main.bin")
        nonmain = os.path.join(self.folder, "nonmain.bin")
        result = run("--chip", "MSPM0G3507xx", source, "--image-out", image, "--nonmain-out", nonmain)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = json.loads(result.stdout)
        self.assertTrue(out["ImageLoaded"])
        self.assertTrue(out["NonmainInFile"])
        self.assertEqual(out["ObjFileName"], "mspm0_objcopy.hex")
        self.assertEqual((out["FileRangeStart"], out["FileRangeEnd"]), (0, 0x41C001FF))
        self.assertEqual(out["LineErrors"], [])
        self.assertEqual(os.path.getsize(image), 0x200000)
        self.assertEqual(os.path.getsize(nonmain), 0x4000)
        expected = os.path.join(self.folder, "expected.bin")
        subprocess.run(["srec_cat", source, "-intel", "-crop", "0", "0x200000", "-fill", "0xFF", "0",
                        "0x200000", "-o", expected, "-binary"], check=True, capture_output=True)
        with open(image, "rb") as a, open(expected, "rb") as b:
            self.assertTrue(a.read() == b.read())
        subprocess.run(["srec_cat", source, "-intel", "-crop", "0x41C00000", "0x41C00200", "-offset",
                        "-0x41C00000", "-o", expected, "-binary"], check=True, capture_output=True)
        with open(expected, "rb") as b:
            expected_nonmain = bytearray(b.read())
        # After loading, the NONMAIN view repairs the BCR and BSL configuration CRC32 fields.
        for first, field in ((0, 0x5C), (0x100, 0x154)):
            crc = ~zlib.crc32(bytes(expected_nonmain[first:field])) & 0xFFFFFFFF
            expected_nonmain[field:field + 4] = crc.to_bytes(4, "little")
        with open(nonmain, "rb") as a:
            self.assertEqual(a.read(0x200), bytes(expected_nonmain))
        bcr = ~zlib.crc32(bytes(expected_nonmain[0:0x5C])) & 0xFFFFFFFF
        self.assertIn("> NONMAIN BCR Configuration CRC32 = 0x%08X" % bcr, out["Panel"])
        self.assertTrue(out["Panel"][-3].startswith("> All NONMAIN Data ACC/CRC AccChkSum = 0x"))
        # Its random NONMAIN disables debug access: the load says that it locks chips.
        self.assertIn("注意：NONMAIN配置关闭芯片的调试访问或SWD端口，烧写后的芯片将被锁定！", out["Panel"][-1])

    def test_locks_and_the_nonmain_boot_configuration_as_sent(self):
        fr2 = [("fr2433_plain.txt", False), ("fr2433_signature.txt", True)]
        for name, locks in fr2:
            with self.subTest(name):
                out = json.loads(run("--chip", "MSP430FR2433", os.path.join(LOCKS, name)).stdout)
                self.assertEqual(out["LocksChips"], locks)
                self.assertIsNone(out["Nonmain"])
        E, D = "enabled", "disabled"
        mspm0 = [
            ("MSPM0G3507xx", "mspm0g_recoverable.txt", False, ["G", E, E, E, E, E, "off", True]),
            ("MSPM0G3507xx", "mspm0g_protect_forever.txt", False, ["G", E, E, E, E, E, "permanent", False]),
            # A disabled debug word ticks "Diable SWD": what is sent is FF FF, still disabled.
            ("MSPM0G3507xx", "mspm0g_no_debug_no_erase.txt", True, ["G", D, E, D, D, D, "off", False]),
            ("MSPM0C1104xx", "mspm0c_recoverable.txt", False, ["C", E, E, D, D, E, "off", True]),
            ("MSPM0C1104xx", "mspm0c_protect_forever.txt", False, ["C", E, E, D, D, E, "permanent", False]),
            ("MSPM0C1104xx", "mspm0c_no_debug_no_reset.txt", True, ["C", D, E, D, D, D, "off", False]),
        ]
        keys = ["Layout", "DebugAccess", "SwdPort", "Bootloader", "MassErase", "FactoryReset",
                "NonmainWriteProtect", "Recoverable"]
        for chip, name, locks, fields in mspm0:
            with self.subTest(name):
                result = run("--chip", chip, os.path.join(LOCKS, name))
                self.assertEqual(result.returncode, 0, result.stderr)
                out = json.loads(result.stdout)
                self.assertEqual(out["LocksChips"], locks)
                self.assertEqual(out["Nonmain"], dict(zip(keys, fields)))
                self.assertEqual(any("NONMAIN配置关闭芯片的调试访问或SWD端口" in line for line in out["Panel"]), locks)

    def test_line_errors_go_on_or_abort(self):
        path = self.write("bad.hex", "\r\n".join([
            hex_record(0xC000, [1]), "junk", hex_record(0xC010, [2], checksum=0), hex_record(0xC020, [3])]) + "\r\n")
        result = run("--chip", "MSP430F149x", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = json.loads(result.stdout)
        self.assertEqual(out["LineErrors"], [{"line": 2, "code": 1}, {"line": 3, "code": 4}])
        self.assertEqual(out["FileAcc32"], 6)
        self.assertEqual(out["FileRangeEnd"], 0xC020)
        self.assertIn("> 目标文件 ACC32 AccChkSum = 0x00000006", out["Panel"])

        result = run("--chip", "MSP430F149x", "--abort-on-error", path)
        self.assertEqual(result.returncode, 1, result.stderr)
        out = json.loads(result.stdout)
        self.assertEqual(out["LineErrors"], [{"line": 2, "code": 1}])
        self.assertEqual(out["FileAcc32"], 1)
        self.assertTrue(out["ImageLoaded"])

    def test_files_it_cannot_load(self):
        image = os.path.join(self.folder, "main.bin")
        cases = [
            (self.write("prog.elf32", "x"), "not an object file type"),
            (self.write("prog.elf", "x"), "不是 32 位 ELF 文件，未加载！"),
            (os.path.join(self.folder, "missing.hex"), "No such file"),
            (self.write("empty.hex", ""), "无数据"),
            (self.write("end-only.hex", ":00000001FF\r\n"), "无数据"),
        ]
        for path, message in cases:
            with self.subTest(path):
                result = run("--chip", "MSP430F149x", path, "--image-out", image)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertFalse(json.loads(result.stdout)["ImageLoaded"])
                self.assertFalse(os.path.exists(image))

    def test_data_outside_the_chip_is_named(self):
        path = self.write("other-chip.hex", "\r\n".join([
            hex_record(0x0200, [1, 2]), hex_record(0x4400, [3]), ":020000040003F7", hex_record(0x0000, [4]),
            ":00000001FF"]) + "\r\n")
        result = run("--chip", "MSP430F5529", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = json.loads(result.stdout)
        self.assertTrue(out["ImageLoaded"])
        self.assertEqual(out["OutsideChip"], [{"Start": "0x000200", "End": "0x000201"},
                                              {"Start": "0x030000", "End": "0x030000"}])
        self.assertIn("> 芯片存储区以外的数据：0x030000 - 0x030000", out["Panel"])

        clean = self.write("clean.hex", hex_record(0x4400, [3]) + "\r\n")
        self.assertEqual(json.loads(run("--chip", "MSP430F5529", clean).stdout)["OutsideChip"], [])

    def test_usage_errors(self):
        path = self.write("a.hex", hex_record(0xC000, [1]))
        cases = [
            ([path], "usage"),
            (["--chip", "MSP430F149x"], "usage"),
            (["--chip", "NOSUCHCHIP", path], "Unknown chip name"),
            (["--chip", "MSP430F149x", path, "--image-out"], "--image-out: 1 required"),
            (["--chip", "MSP430F149x", path, "--verbose"], "usage"),
        ]
        for args, message in cases:
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
