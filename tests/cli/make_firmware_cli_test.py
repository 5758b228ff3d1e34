#!/usr/bin/env python3
"""quorlin-cli make-firmware: the file it writes is taken apart here with the
loader's rules written out independently."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CLI = None
TAG_MASK = 0xA5  # shared with the program


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


def word(data, offset):
    return data[offset] | (data[offset + 1] << 8)


def load(raw):
    """The firmware image and end address a file carries, or an assertion."""
    tag = bytes(b ^ TAG_MASK if b else 0 for b in raw[0:7])
    assert tag == b"FenFmWr", tag
    w0 = word(raw, 15)
    end = word(raw, 17) ^ w0
    length = word(raw, 23) ^ w0
    key = list(raw[25:3315]) + [0] * (4096 - 3290)
    body_end = 3315 + (length + 15) // 16 * 16
    image = bytearray()
    n = 0
    for p in range(3315, body_end, 4):
        b = raw[p:p + 4]
        image += bytes([b[0] ^ key[2 * n], b[1] ^ key[2 * n + 1], b[2] ^ key[2 * n], b[3] ^ key[2 * n + 1]])
        n = (n + 2) & 0x7FF
    stored = int.from_bytes(raw[body_end + 876:body_end + 880], "little")
    assert stored == sum(raw[:body_end + 876]) & 0xFFFFFFFF
    return bytes(image), end, length


class MakeFirmware(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def test_image_is_padded_to_its_blocks_and_reads_back(self):
        image = bytes((i * 29 + 3) & 0xFF for i in range(5000))
        out = self.path("fw/QuorlinX.FWR")
        result = run("make-firmware", "--out", out, "--image", self.write("fw.bin", image), "--end", "0x1FFF")
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(report["Blocks"], 4)
        self.assertEqual(report["FwEnd"], 0x1FFF)
        with open(out, "rb") as f:
            raw = f.read()
        self.assertEqual(report["Size"], len(raw))
        body, end, length = load(raw)
        self.assertEqual(end, 0x1FFF)
        self.assertEqual(length, 8192)  # four blocks of 2048 image bytes
        self.assertEqual(body[:5000], image)
        self.assertEqual(body[5000:], b"\xff" * (8192 - 5000))

    def test_refusals(self):
        small = self.write("small.bin", bytes(100))
        big = self.write("big.bin", bytes(61329))  # one byte past the largest body
        for args, text in (([], "usage"),
                           (["--out", self.path("a"), "--image", small], "usage"),
                           (["--out", self.path("a"), "--image", small, "--end", "0x0FFF"], "--end"),
                           (["--out", self.path("a"), "--image", small, "--end", "0x10000"], "--end"),
                           (["--out", self.path("a"), "--image", small, "--end", "zz"], "--end"),
                           (["--out", self.path("a"), "--image", self.path("none"), "--end", "0x1FFF"], "none"),
                           (["--out", self.path("a"), "--image", big, "--end", "0x1FFF"], "longer than")):
            with self.subTest(args=args):
                result = run("make-firmware", *args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(text, result.stderr)
                self.assertFalse(os.path.exists(self.path("a")))


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
