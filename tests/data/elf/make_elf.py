#!/usr/bin/env python3
"""Writes the ELF fixtures of this folder. No MSP430 toolchain is packaged
for this system, so the MSP430 files are laid out here as its linkers write
them, each with an Intel HEX twin of the same loadable bytes:

  msp430_two.elf   two loadable segments: code at 0xC000 and the reset
                   vector at 0xFFFE; no section headers
  msp430_ti.out    as the vendor's linker writes a .out: code, constants,
                   initialised data stored at 0xD000 for RAM at 0x0200,
                   a zero-filled RAM segment, the vector table, and debug,
                   symbol and note sections that load nowhere
  *.hex            the twins: the bytes that load, at their load addresses
  msp430_outside.elf  code in flash and a segment stored in RAM

refused/ holds one small file per reason a file is refused.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
EM_MSP430, EM_ARM, EM_X86 = 105, 40, 3
PT_LOAD, PT_NOTE = 1, 4


def pattern(seed, size):
    x, out = seed, bytearray()
    for _ in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def elf(machine, segments, sections=(), elf_class=1, encoding=1, entry_size=32):
    """segments: (type, virtual address, physical address, bytes, memory size);
    sections: (name, bytes) that no segment loads."""
    order = "<" if encoding == 1 else ">"
    header_size, table = 52, 52
    data_at = table + entry_size * len(segments)
    body, program_headers, offsets = bytearray(), bytearray(), []
    for kind, vaddr, paddr, data, memsz in segments:
        while (data_at + len(body)) % 4:
            body.append(0)
        offsets.append(data_at + len(body))
        program_headers += struct.pack(order + "8I", kind, offsets[-1], vaddr, paddr, len(data), memsz, 5, 4)
        program_headers += bytes(entry_size - 32)
        body += data
    section_headers = b""
    names = b"\0"
    section_count, names_index = 0, 0
    if sections:
        # The section headers: a null one, each extra section, then the names.
        entries = [struct.pack(order + "10I", *([0] * 10))]
        for name, data in sections:
            while (data_at + len(body)) % 4:
                body.append(0)
            entries.append(struct.pack(order + "10I", len(names), 1, 0, 0, data_at + len(body), len(data),
                                       0, 0, 1, 0))
            names += name.encode() + b"\0"
            body += data
        names_offset = data_at + len(body)
        entries.append(struct.pack(order + "10I", len(names), 3, 0, 0, names_offset,
                                   len(names) + len(b".shstrtab\0"), 0, 0, 1, 0))
        names += b".shstrtab\0"
        body += names
        while (data_at + len(body)) % 4:
            body.append(0)
        section_headers = b"".join(entries)
        section_count, names_index = len(entries), len(entries) - 1
    section_table = data_at + len(body) if sections else 0
    ident = b"\x7fELF" + bytes([elf_class, encoding, 1, 0]) + bytes(8)
    header = ident + struct.pack(order + "HHIIIIIHHHHHH", 2, machine, 1, segments[0][1] if segments else 0,
                                 table if segments else 0, section_table, 0, header_size, entry_size,
                                 len(segments), 40, section_count, names_index)
    return header + bytes(program_headers) + bytes(body) + section_headers


def hex_file(blocks):
    """Intel HEX of (address, bytes) blocks below 64 KiB, 16 bytes a record."""
    lines = []
    for address, data in blocks:
        for at in range(0, len(data), 16):
            chunk = data[at:at + 16]
            record = bytes([len(chunk), (address + at) >> 8, (address + at) & 0xFF, 0]) + chunk
            lines.append(":" + (record + bytes([-sum(record) & 0xFF])).hex().upper())
    lines.append(":00000001FF")
    return "".join(line + "\r\n" for line in lines)


def write(name, content):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content if isinstance(content, bytes) else content.encode())


def main():
    code = pattern(1, 0x3A2)
    reset = struct.pack("<H", 0xC000)
    write("msp430_two.elf", elf(EM_MSP430, [(PT_LOAD, 0xC000, 0xC000, code, len(code)),
                                            (PT_LOAD, 0xFFFE, 0xFFFE, reset, 2)]))
    write("msp430_two.hex", hex_file([(0xC000, code), (0xFFFE, reset)]))

    text, const, data = pattern(2, 0x812), pattern(3, 0x100), pattern(4, 0x40)
    vectors = b"".join(struct.pack("<H", 0xC000 + 4 * i) for i in range(64))
    segments = [(PT_LOAD, 0xC000, 0xC000, text + const, len(text) + len(const)),
                (PT_LOAD, 0x0200, 0xD000, data, len(data) + 0x80),  # .data then .bss, stored in flash
                (PT_LOAD, 0x0300, 0x0300, b"", 0x100),  # .stack: memory only
                (PT_NOTE, 0, 0, pattern(5, 0x24), 0),
                (PT_LOAD, 0xFF80, 0xFF80, vectors, len(vectors))]
    extra = [(".debug_info", pattern(6, 0x300)), (".debug_line", pattern(7, 0x120)),
             (".symtab", pattern(8, 0xA0)), (".strtab", b"\0main\0_c_int00\0"),
             (".TI.attributes", pattern(9, 0x30))]
    write("msp430_ti.out", elf(EM_MSP430, segments, extra))
    write("msp430_ti.hex", hex_file([(0xC000, text + const), (0xD000, data), (0xFF80, vectors)]))

    # A segment stored in RAM: no memory of the chip holds it.
    write("msp430_outside.elf", elf(EM_MSP430, [(PT_LOAD, 0xC000, 0xC000, pattern(14, 0x20), 0x20),
                                                (PT_LOAD, 0x0200, 0x0200, pattern(15, 0x40), 0x40)]))

    one = [(PT_LOAD, 0xC000, 0xC000, pattern(10, 0x40), 0x40)]
    good = elf(EM_MSP430, one)
    refused = {
        "elf64.elf": elf(EM_MSP430, one, elf_class=2),
        "big_endian.elf": elf(EM_MSP430, one, encoding=2),
        "x86.elf": elf(EM_X86, one),
        "arm.elf": elf(EM_ARM, one),
        "coff.out": bytes([0xC2, 0x00, 0x02, 0x00]) + pattern(11, 0x60),
        "header_cut.elf": good[:40],
        "no_loadable.elf": elf(EM_MSP430, [(PT_NOTE, 0, 0, pattern(12, 0x10), 0),
                                           (PT_LOAD, 0x0200, 0x0200, b"", 0x80)]),
        "short_entries.elf": good[:42] + struct.pack("<H", 16) + good[44:],
        "table_past_end.elf": good[:44] + struct.pack("<H", 200) + good[46:],
        "segment_past_end.elf": good[:52 + 16] + struct.pack("<I", 0x1000) + good[52 + 20:],
        "segment_wraps.elf": good[:52 + 12] + struct.pack("<I", 0xFFFFFFF0) + good[52 + 16:],
        "segments_exceed_file.elf": elf(EM_MSP430, one * 2)[:52] + struct.pack("<8I", 1, 0, 0, 0, 0x60, 0x60, 5, 4) * 2
        + pattern(13, 0x20),
    }
    for name, content in refused.items():
        write(os.path.join("refused", name), content)


if __name__ == "__main__":
    main()
