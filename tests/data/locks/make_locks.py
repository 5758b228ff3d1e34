#!/usr/bin/env python3
"""Writes the TI-TXT fixtures of the lock tests: FR2433 images with and without
the JTAG lock signature, an F5529 image with information data, and MSPM0 G and
C images whose NONMAIN boot configuration is recoverable or not."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))


def ti_txt(name, sections):
    lines = []
    for address, data in sections:
        lines.append(f"@{address:X}")
        for at in range(0, len(data), 16):
            lines.append(" ".join(f"{b:02X}" for b in data[at:at + 16]))
    lines.append("q")
    with open(os.path.join(HERE, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def pattern(size, seed):
    return bytes((i * 7 + seed) % 251 for i in range(size))


def put(record, offset, word):
    record[offset:offset + 2] = word.to_bytes(2, "little")


# FR2433: main flash 0xC400-0xFFFF.
code = [(0xC400, pattern(32, 1)), (0xFFFE, bytes([0x00, 0xC4]))]
ti_txt("fr2433_plain.txt", code)
ti_txt("fr2433_signature.txt", code[:1] + [(0xFF80, bytes([0x55] * 4))] + code[1:])

# F5529: main flash from 0x4400, information memory 0x1800-0x19FF (protected segment 0x19C0-0x19FF).
ti_txt("f5529_info.txt", [(0x1800, pattern(0x200, 3)), (0x4400, pattern(64, 5)), (0xFFFE, bytes([0x00, 0x44]))])

ENABLED, DISABLED, FOREVER = 0xAABB, 0x0000, 0xFFFE


def mspm0(name, size, fields):
    """NONMAIN at 0x41C00000: the group's access words enabled, then fields (offset: word)."""
    record = bytearray([0xFF] * size)
    record[0:4] = bytes([0x01, 0, 0, 0])
    for offset in (0x04, 0x06) + ((0x08,) if size == 0x60 and "c_" in name else (0x1E, 0x20, 0x22)):
        put(record, offset, ENABLED)
    for offset, word in fields.items():
        put(record, offset, word)
    ti_txt(name, [(0x0, pattern(64, 7)), (0x41C00000, bytes(record))])


# G: debug 0x04, SWD 0x06, bootloader 0x1E, mass erase 0x20, factory reset 0x22, write protect 0x4C.
mspm0("mspm0g_recoverable.txt", 0x60, {})
mspm0("mspm0g_protect_forever.txt", 0x60, {0x4C: FOREVER})
mspm0("mspm0g_no_debug_no_erase.txt", 0x60, {0x04: DISABLED, 0x1E: DISABLED, 0x20: DISABLED, 0x22: DISABLED})
# C: debug 0x04, SWD 0x06, factory reset 0x08, write protect 0x0A.
mspm0("mspm0c_recoverable.txt", 0x60, {})
mspm0("mspm0c_protect_forever.txt", 0x60, {0x0A: FOREVER})
mspm0("mspm0c_no_debug_no_reset.txt", 0x60, {0x04: DISABLED, 0x08: DISABLED})
