#pragma once
// The ELF reader (.out, .elf, .axf, or any file that starts with the ELF
// magic): a 32-bit little-endian executable for the chosen chip's machine
// (MSP430, or ARM for an MSPM0). The file bytes of every loadable segment go
// to its physical address; the zero-filled rest of a segment in memory is
// not programmed. The whole file is checked before any image is touched, so
// a refused file leaves the loaded image as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/record_reader.h"

namespace quorlin {

struct Context;

// No ELF file above this size is read: far more than any program with its
// debugging sections needs.
inline constexpr size_t kElfFileLimit = 64u << 20;

enum class ElfRefusal {
  None,
  TooLarge,
  NotElf32,  // no ELF magic, or not the 32-bit class
  BigEndian,
  OtherMachine,        // Detail: the file's machine number
  HeaderPastEnd,       // the file ends inside the ELF header
  ShortEntries,        // Detail: the program header entry size, below 32
  TablePastEnd,        // the program header table runs past the end of the file
  SegmentPastEnd,      // Detail: the segment's index
  SegmentWraps,        // Detail: the segment's index; it runs past address 0xFFFFFFFF
  SegmentsExceedFile,  // the loadable segments hold more bytes than the whole file
  NoLoadableSegment,
};

// The file bytes of one loadable segment.
struct ElfSegment {
  uint32_t Address = 0;  // physical address of its first byte
  uint32_t Offset = 0;   // where its bytes start in the file
  uint32_t Size = 0;     // its file size, above 0
};

struct ElfFile {
  std::string Error;  // the file could not be read
  ElfRefusal Refusal = ElfRefusal::None;
  uint32_t Detail = 0;
  std::vector<uint8_t> Bytes;
  std::vector<ElfSegment> Segments;  // in program header order
  bool Usable() const { return Error.empty() && Refusal == ElfRefusal::None; }
};

// Whether the bytes start with the ELF magic.
bool HasElfMagic(std::span<const uint8_t> head);

// Checks a whole ELF file for the chosen chip family and lists its loadable
// segments. Every offset and size is checked against the file's length.
[[nodiscard]] ElfFile CheckElf(std::vector<uint8_t> bytes, bool mspm0);
// Reads a regular file of at most kElfFileLimit bytes and checks it.
[[nodiscard]] ElfFile ReadElfFile(const std::string& path, bool mspm0);

// Places the segments of a usable file as the HEX reader places records.
[[nodiscard]] ReadResult PlaceElfSegments(const ElfFile& elf, const ImageTarget& target);

// Why the file was refused, in the operator's language.
std::string ElfRefusalText(const Context& ctx, const ElfFile& elf);

}  // namespace quorlin
