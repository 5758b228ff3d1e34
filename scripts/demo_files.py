#!/usr/bin/env python3
"""Writes the demo's sample object files into a folder: an Intel HEX file for
an MSP430F5529 (main flash, reset vector and information flash) and one for an
MSPM0G3507 (vector table, code and a NONMAIN configuration whose CRC fields
match their blocks), plus the binary image the demo firmware file is built
around."""

import sys
from pathlib import Path


def hex_record(address, kind, data):
    body = bytes([len(data), (address >> 8) & 0xFF, address & 0xFF, kind]) + bytes(data)
    check = (-sum(body)) & 0xFF
    return ":" + (body + bytes([check])).hex().upper()


def hex_file(chunks):
    """chunks: (address, bytes); extended segment records below 1 MiB,
    extended linear address records above."""
    lines, upper = [], None
    for address, data in chunks:
        for offset in range(0, len(data), 16):
            at = address + offset
            if at >> 16 != upper:
                upper = at >> 16
                if upper < 0x10:
                    lines.append(hex_record(0, 2, [(upper << 12) >> 8 & 0xFF, 0]))
                else:
                    lines.append(hex_record(0, 4, [upper >> 8, upper & 0xFF]))
            lines.append(hex_record(at & 0xFFFF, 0, data[offset:offset + 16]))
    lines.append(":00000001FF")
    return "\r\n".join(lines) + "\r\n"


def crc32_ti(data):
    """The chips' CRC-32 of the NONMAIN blocks: the complement of the standard
    CRC-32 (reflected 0x04C11DB7, initial value all ones, no final XOR)."""
    h = 0xFFFFFFFF
    for b in data:
        h ^= b
        for _ in range(8):
            h = (h >> 1) ^ (0xEDB88320 if h & 1 else 0)
    return h


# An MSPM0G's NONMAIN at 0x41C00000: the chip-choice defaults of the G group
# (boot configuration open to debug access, bootstrap loader configuration).
NONMAIN_ADDRESS = 0x41C00000
NONMAIN_SIZE = 512
MSPM0G_NONMAIN_DEFAULTS = [
    (0x000, "01 00 00 00 BB AA BB AA BB AA BB AA FF FF FF FF"),
    (0x01E, "BB AA BB AA BB AA"),
    (0x100, "01 00 00 00 16 02 15 02 01 03 02 03 A8 12 FF FF"),
]
BCR_CRC_FIELD = 0x5C        # CRC of bytes 0 to 0x5B
BSL_CFG_FIRST = 0x100
BSL_CFG_CRC_FIELD = 0x154   # CRC of bytes 0x100 to 0x153


def mspm0g_nonmain():
    """The NONMAIN block with both CRC fields set, so loading it needs no repair."""
    block = bytearray([0xFF] * NONMAIN_SIZE)
    for offset, text in MSPM0G_NONMAIN_DEFAULTS:
        data = bytes.fromhex(text)
        block[offset:offset + len(data)] = data
    block[BCR_CRC_FIELD:BCR_CRC_FIELD + 4] = crc32_ti(block[:BCR_CRC_FIELD]).to_bytes(4, "little")
    bsl_crc = crc32_ti(block[BSL_CFG_FIRST:BSL_CFG_CRC_FIELD])
    block[BSL_CFG_CRC_FIELD:BSL_CFG_CRC_FIELD + 4] = bsl_crc.to_bytes(4, "little")
    return bytes(block)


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
        (NONMAIN_ADDRESS, mspm0g_nonmain()),
    ]
    (folder / "demo_mspm0g3507.hex").write_text(hex_file(mspm0))
    (folder / "firmware_image.bin").write_bytes(pattern(0x8000, 0x13))


if __name__ == "__main__":
    main()
