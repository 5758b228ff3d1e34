#!/usr/bin/env python3
"""Writes the demo's sample object files into a folder: an Intel HEX file for
an MSP430F5529 (main flash, reset vector and information flash) and one for an
MSPM0G3507 (vector table and code), plus the binary image the demo firmware
file is built around."""

import sys
from pathlib import Path


def hex_record(address, kind, data):
    body = bytes([len(data), (address >> 8) & 0xFF, address & 0xFF, kind]) + bytes(data)
    check = (-sum(body)) & 0xFF
    return ":" + (body + bytes([check])).hex().upper()


def hex_file(chunks):
    """chunks: (address, bytes) below 1 MiB; extended segment records as needed."""
    lines, segment = [], None
    for address, data in chunks:
        for offset in range(0, len(data), 16):
            at = address + offset
            if at >> 16 != segment:
                segment = at >> 16
                lines.append(hex_record(0, 2, [(segment << 12) >> 8 & 0xFF, 0]))
            lines.append(hex_record(at & 0xFFFF, 0, data[offset:offset + 16]))
    lines.append(":00000001FF")
    return "\r\n".join(lines) + "\r\n"


def pattern(length, seed):
    return bytes((i * 7 + seed) & 0xFF for i in range(length))


def main():
    folder = Path(sys.argv[1])
    msp430 = [
        (0x4400, pattern(4096, 0x31)),
        (0xFF80, bytes([0x00, 0x44] * 64)),  # interrupt vectors, reset at 0xFFFE
        (0x1800, b"Quorlin demo: MSP430F5529 information flash".ljust(64, b"\x00")),
    ]
    (folder / "demo_msp430f5529.hex").write_text(hex_file(msp430))
    mspm0 = [
        (0x0000, bytes([0x00, 0x80, 0x00, 0x20, 0xC1, 0x00, 0x00, 0x00]) + pattern(2040, 0x52)),
    ]
    (folder / "demo_mspm0g3507.hex").write_text(hex_file(mspm0))
    (folder / "firmware_image.bin").write_bytes(pattern(0x8000, 0x13))


if __name__ == "__main__":
    main()
