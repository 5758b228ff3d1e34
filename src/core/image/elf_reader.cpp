/*
 * Reads and checks a 32-bit little-endian ELF executable for the chosen chip family, then places
 * the bytes of its loadable segments into the images. ReadElfFile turns away non-regular and
 * oversized files and hands the bytes to CheckElf. CheckElf tests the header through CheckHeader,
 * then tests each program header entry and keeps only non-empty loadable segments. Every refusal
 * goes through Refuse, which empties the bytes and segments so a refused file has nothing to
 * place. PlaceElfSegments cuts each segment into pieces that each stay within one image buffer and
 * passes them to PlaceRecord, then collects the range, sum and coverage from the ReaderState.
 * ElfRefusalText turns the refusal and its detail into the operator's message.
 */
#include "image/elf_reader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "image/file_bytes.h"
#include "image/images.h"
#include "state/context.h"
#include "state/message_panel.h"
#include "state/text_format.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

constexpr std::array<uint8_t, 4> kElfMagic{0x7F, 'E', 'L', 'F'};

// The ELF header fields read, by their offsets in a 32-bit header.
constexpr size_t kElfHeaderSize = 52;
constexpr size_t kClassAt = 4;
constexpr size_t kDataAt = 5;
constexpr size_t kMachineAt = 18;
constexpr size_t kTableOffsetAt = 28;
constexpr size_t kEntrySizeAt = 42;
constexpr size_t kEntryCountAt = 44;
// e_ident values of the ELF standard: class 1 is 32-bit, data 1 is little-endian, data 2 is
// big-endian.
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kDataLittle = 1;
constexpr uint8_t kDataBig = 2;
// e_machine numbers of the ELF standard: 40 is ARM, expected for an MSPM0, and 105 is MSP430.
constexpr uint16_t kMachineArm = 40;
constexpr uint16_t kMachineMsp430 = 105;

// The program header fields read.
constexpr size_t kProgramHeaderSize = 32;
constexpr size_t kTypeAt = 0;
constexpr size_t kOffsetAt = 4;
constexpr size_t kPhysicalAddressAt = 12;
constexpr size_t kFileSizeAt = 16;
// PT_LOAD; program headers of every other type are skipped.
constexpr uint32_t kLoadableSegment = 1;

// Keeps any error text but clears Bytes and Segments, so a refused ElfFile holds no data that
// could be placed.
ElfFile Refuse(ElfFile elf, ElfRefusal refusal, uint32_t detail = 0) {
  elf.Refusal = refusal;
  elf.Detail = detail;
  elf.Segments.clear();
  elf.Bytes.clear();
  return elf;
}

std::optional<std::pair<ElfRefusal, uint32_t>> CheckHeader(std::span<const uint8_t> file, bool mspm0) {
  // Magic and class are tested against the size one byte at a time, so a short file still gets the
  // most specific refusal that its bytes allow.
  if (!HasElfMagic(file) || file.size() <= kClassAt || file[kClassAt] != kClass32)
    return std::pair{ElfRefusal::NotElf32, 0u};
  if (file.size() <= kDataAt) return std::pair{ElfRefusal::HeaderPastEnd, 0u};
  // Big-endian has a refusal of its own; any other data byte except little-endian counts as not
  // ELF32.
  if (file[kDataAt] == kDataBig) return std::pair{ElfRefusal::BigEndian, 0u};
  if (file[kDataAt] != kDataLittle) return std::pair{ElfRefusal::NotElf32, 0u};
  // Only from here are all 52 header bytes known to exist, so the multi-byte fields are read after
  // this test.
  if (file.size() < kElfHeaderSize) return std::pair{ElfRefusal::HeaderPastEnd, 0u};
  const uint16_t machine = GetLe16(file, kMachineAt);
  // Detail carries the file's machine number, which ElfRefusalText names.
  if (machine != (mspm0 ? kMachineArm : kMachineMsp430)) return std::pair{ElfRefusal::OtherMachine, machine};
  return std::nullopt;
}

struct MachineEntry {
  uint32_t Number;
  const char* Name;
};

// The machines a file meant for another target is most likely built for.
constexpr std::array<MachineEntry, 10> kMachineNames{{{3, "x86"},
                                                      {8, "MIPS"},
                                                      {20, "PowerPC"},
                                                      {kMachineArm, "ARM"},
                                                      {62, "x86-64"},
                                                      {83, "AVR"},
                                                      {94, "Xtensa"},
                                                      {kMachineMsp430, "MSP430"},
                                                      {183, "AArch64"},
                                                      {243, "RISC-V"}}};

std::string MachineName(uint32_t machine) {
  for (const MachineEntry& entry : kMachineNames)
    if (entry.Number == machine) return entry.Name;
  // A machine missing from the table is shown by number, e.g. "e_machine 50".
  return Format("e_machine %u", machine);
}

// How many of the count bytes from address form one piece: consecutive
// bytes of one image buffer, or bytes that no image holds. Each piece is
// placed whole, so a segment that runs out of a region is cut where the
// region ends instead of spilling past it.
uint32_t PieceLength(const ChipMap& chip, uint32_t address, uint32_t count) {
  // The piece grows from its first address for as long as each later address maps the same way.
  const std::optional<ImagePosition> first = MapAddress(chip, address);
  uint32_t length = 1;
  for (; length < count; ++length) {
    const std::optional<ImagePosition> next = MapAddress(chip, address + length);
    // Stops where mapped and unmapped bytes meet, in either direction.
    if (first.has_value() != next.has_value()) break;
    // A mapped byte also ends the piece when it lies in another buffer or breaks the run of
    // consecutive offsets, as at the edge of a region.
    if (first && (next->Buffer != first->Buffer || next->Offset != first->Offset + length)) break;
  }
  // At least 1 for any count, so the placing loop always advances.
  return length;
}

}  // namespace

bool HasElfMagic(std::span<const uint8_t> head) {
  return head.size() >= kElfMagic.size() && std::equal(kElfMagic.begin(), kElfMagic.end(), head.begin());
}

ElfFile CheckElf(std::vector<uint8_t> bytes, bool mspm0) {
  ElfFile elf;
  // The bytes move into the result before checking, so PlaceElfSegments later reads the very bytes
  // the checks ran on.
  elf.Bytes = std::move(bytes);
  const std::span<const uint8_t> file(elf.Bytes);
  if (const auto refusal = CheckHeader(file, mspm0))
    return Refuse(std::move(elf), refusal->first, refusal->second);

  const uint32_t tableOffset = GetLe32(file, kTableOffsetAt);
  const uint16_t entrySize = GetLe16(file, kEntrySizeAt);
  const uint16_t entryCount = GetLe16(file, kEntryCountAt);
  // A file with no program headers at all counts as having no loadable segment.
  if (entryCount == 0) return Refuse(std::move(elf), ElfRefusal::NoLoadableSegment);
  // Each entry must hold the 32 bytes read from it; larger entries are stepped over by entrySize.
  if (entrySize < kProgramHeaderSize) return Refuse(std::move(elf), ElfRefusal::ShortEntries, entrySize);
  // 64-bit sums: no header value can wrap a bound.
  if (uint64_t{tableOffset} + uint64_t{entrySize} * entryCount > file.size())
    return Refuse(std::move(elf), ElfRefusal::TablePastEnd);

  uint64_t loadBytes = 0;
  for (uint32_t index = 0; index < entryCount; ++index) {
    const std::span<const uint8_t> entry =
        file.subspan(tableOffset + size_t{entrySize} * index, kProgramHeaderSize);
    const ElfSegment segment{GetLe32(entry, kPhysicalAddressAt), GetLe32(entry, kOffsetAt),
                             GetLe32(entry, kFileSizeAt)};
    // Non-loadable entries and segments with no file bytes are skipped before any bound test, so
    // their offsets are never checked.
    if (GetLe32(entry, kTypeAt) != kLoadableSegment || segment.Size == 0) continue;
    if (uint64_t{segment.Offset} + segment.Size > file.size())
      return Refuse(std::move(elf), ElfRefusal::SegmentPastEnd, index);
    // Example: address 0xFFFFFF00 with size 0x101 ends at 0x100000000 and is refused; with size
    // 0x100 it ends at 0xFFFFFFFF and passes.
    if (uint64_t{segment.Address} + segment.Size - 1 > 0xFFFFFFFFu)
      return Refuse(std::move(elf), ElfRefusal::SegmentWraps, index);
    // Segments never share file bytes in a linked program; a file whose
    // segments add up to more than itself would only multiply the work.
    loadBytes += segment.Size;
    if (loadBytes > file.size()) return Refuse(std::move(elf), ElfRefusal::SegmentsExceedFile);
    elf.Segments.push_back(segment);
  }
  // Also reached when every entry was skipped in the loop.
  if (elf.Segments.empty()) return Refuse(std::move(elf), ElfRefusal::NoLoadableSegment);
  return elf;
}

ElfFile ReadElfFile(const std::string& path, bool mspm0) {
  ElfFile elf;
  // A FIFO or a device could block the read for ever.
  std::error_code typeError;
  // status with an error code does not throw; a path that does not exist falls through to the read
  // below.
  const std::filesystem::file_status type = std::filesystem::status(path, typeError);
  if (std::filesystem::exists(type) && !std::filesystem::is_regular_file(type)) {
    elf.Error = path + ": not a regular file";
    return elf;
  }
  // The size is asked first so that a huge file is not read to be refused;
  // the read stays bounded should the file grow meanwhile.
  std::error_code sizeError;
  const uintmax_t size = std::filesystem::file_size(path, sizeError);
  // When the size cannot be asked, the bounded read below still catches an oversized file.
  if (!sizeError && size > kElfFileLimit) return Refuse(std::move(elf), ElfRefusal::TooLarge);
  // Asking for one byte past the limit tells a file that exceeds it from one exactly at it.
  FileBytes read = ReadFileBytes(path, kElfFileLimit + 1);
  if (!read.Ok) {
    elf.Error = read.Error;
    return elf;
  }
  if (read.Bytes.size() > kElfFileLimit) return Refuse(std::move(elf), ElfRefusal::TooLarge);
  return CheckElf(std::move(read.Bytes), mspm0);
}

ReadResult PlaceElfSegments(const ElfFile& elf, const ImageTarget& target) {
  ReaderState reader;
  const std::span<const uint8_t> file(elf.Bytes);
  for (const ElfSegment& segment : elf.Segments) {
    uint32_t done = 0;
    while (done < segment.Size) {
      const uint32_t address = segment.Address + done;
      // Each piece ends where the addresses stop mapping into one run of one image buffer, so
      // PlaceRecord never gets bytes that cross a region edge.
      const uint32_t length = PieceLength(target.Chip, address, segment.Size - done);
      // A piece outside every image is counted, listed and not stored.
      std::ignore = PlaceRecord(reader, target, address, file.subspan(segment.Offset + done, length));
      done += length;
    }
  }
  ReadResult result;
  result.RangeStart = reader.Lowest;
  result.RangeEnd = reader.Highest;
  result.Sum = reader.Sum;
  result.NonmainSeen = reader.NonmainSeen;
  result.Coverage = std::move(reader.Coverage);
  return result;
}

std::string ElfRefusalText(const Context& ctx, const ElfFile& elf) {
  const uint32_t detail = elf.Detail;
  switch (elf.Refusal) {
    case ElfRefusal::None:
      return "";
    case ElfRefusal::TooLarge:
      return PickText(ctx, TextId::ElfTooLarge);
    case ElfRefusal::NotElf32:
      return PickText(ctx, TextId::ElfNot32Bit);
    case ElfRefusal::BigEndian:
      return PickText(ctx, TextId::ElfBigEndian);
    case ElfRefusal::OtherMachine: {
      // The chip's machine follows the current family and the file's comes from Detail; an x86
      // build offered to an MSPM0 names x86 and ARM.
      const std::string chipMachine = MachineName(ctx.state.IsMSPM0 ? kMachineArm : kMachineMsp430);
      const std::string fileMachine = MachineName(detail);
      return FormatText(ctx, TextId::ElfOtherMachine, fileMachine.c_str(), chipMachine.c_str());
    }
    case ElfRefusal::HeaderPastEnd:
      return PickText(ctx, TextId::ElfHeaderPastEnd);
    case ElfRefusal::ShortEntries:
      return FormatText(ctx, TextId::ElfShortEntries, detail);
    case ElfRefusal::TablePastEnd:
      return PickText(ctx, TextId::ElfTablePastEnd);
    case ElfRefusal::SegmentPastEnd:
      return FormatText(ctx, TextId::ElfSegmentPastEnd, detail);
    case ElfRefusal::SegmentWraps:
      return FormatText(ctx, TextId::ElfSegmentWraps, detail);
    case ElfRefusal::SegmentsExceedFile:
      return PickText(ctx, TextId::ElfSegmentsExceedFile);
    case ElfRefusal::NoLoadableSegment:
      return PickText(ctx, TextId::ElfNoLoadableSegment);
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

}  // namespace quorlin
