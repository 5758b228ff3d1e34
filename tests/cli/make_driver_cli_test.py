#!/usr/bin/env python3
"""quorlin-cli make-driver as the demo and tests run it: the file it writes is
checked here byte by byte, with the unscrambling written out independently."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CLI = None
DRIVER_MASK = 0x6B  # shared with the program; a file scrambled otherwise fails its checks


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


def crc16_system(data):
    # The system's check, one byte at a time: shift, feed back bit 0, add the byte.
    c = 0
    for b in data:
        c = ((c >> 1) ^ b ^ (0x4A12 if c & 1 else 0)) & 0xFFFF
    return c


def unscramble(raw):
    plain = bytearray(raw)
    key = raw[16:32]
    for position in range(32, len(raw)):
        row, column = divmod(position - 32, 16)
        plain[position] ^= DRIVER_MASK ^ (row & 0xFF) ^ key[column]
    return bytes(plain)


def word(data, offset):
    return data[offset] | (data[offset + 1] << 8)


class MakeDriver(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def make(self, *args):
        result = run("make-driver", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def check_file(self, path, payload):
        with open(path, "rb") as f:
            raw = f.read()
        plain = unscramble(raw)
        e = word(plain, 12)
        self.assertEqual(plain[0:8], b"OVFLSDRV")
        self.assertEqual(len(raw), e + 104)
        self.assertEqual(plain[64:64 + e], payload)
        self.assertEqual(word(plain, 10), crc16_system(payload))
        pieces = [(word(plain, 32 + 4 * i), word(plain, 34 + 4 * i)) for i in range(5)]
        # The pieces share the data out, in order, and stay inside it.
        self.assertEqual(pieces[0][0], 64)
        for (start, length), (next_start, _) in zip(pieces, pieces[1:]):
            self.assertEqual(start + length, next_start)
        self.assertEqual(pieces[-1][0] + pieces[-1][1], 64 + e)
        return pieces

    def test_payload_file(self):
        payload = bytes((i * 13 + 5) & 0xFF for i in range(1000))
        with open(self.path("p.bin"), "wb") as f:
            f.write(payload)
        out = self.path("drv/OrvaneDRVs/MSPM0LXFDRV.QDR")
        report = self.make("--out", out, "--payload", self.path("p.bin"))
        pieces = self.check_file(out, payload)
        self.assertEqual(report["Size"], 1104)
        self.assertEqual([(d["Start"], d["Length"]) for d in report["Descriptors"]], pieces)

    def test_demo_data_and_largest_payload(self):
        report = self.make("--out", self.path("demo.qdr"))
        with open(self.path("demo.qdr"), "rb") as f:
            raw = f.read()
        self.check_file(self.path("demo.qdr"), unscramble(raw)[64:64 + report["DataLength"]])

        payload = bytes(range(256)) * 63 + bytes(120)  # 16248 bytes, the most a file can carry
        with open(self.path("big.bin"), "wb") as f:
            f.write(payload)
        self.make("--out", self.path("big.qdr"), "--payload", self.path("big.bin"))
        self.check_file(self.path("big.qdr"), payload)
        with open(self.path("big.bin"), "ab") as f:
            f.write(b"\0")
        result = run("make-driver", "--out", self.path("x.qdr"), "--payload", self.path("big.bin"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("longer than", result.stderr)
        self.assertFalse(os.path.exists(self.path("x.qdr")))

    def test_bad_arguments(self):
        for args in ([], ["--out"], ["--out", self.path("a"), "extra"],
                     ["--out", self.path("a"), "--payload", self.path("missing.bin")]):
            with self.subTest(args=args):
                result = run("make-driver", *args)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith("quorlin-cli: "))


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
