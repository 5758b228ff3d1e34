/*
 * Writes a simulated programmer's state and memories into a folder, one file per piece, each named
 * with the prefix C<number>-. DumpProgrammer first gathers the pieces as name and byte-span pairs:
 * the state text always, the memory ranges only when the programmer has a layout, and the firmware
 * only once firmware blocks have arrived. It then writes them in that order and stops at the first
 * failure. Memory ranges pass through ClipRange, so a map that reaches past the simulated images
 * gives a shorter or empty file rather than a read beyond them.
 */
#include "memory_dump.h"

#include <cstdio>
#include <fstream>

namespace quorlin::sim {
namespace {

namespace fs = std::filesystem;

// Truncates any earlier file of the same name. The stream state after the write covers both a
// failed open and a failed write, so either returns false. An empty span writes an empty file.
bool WriteBytes(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// memory[first..last], clipped to memory.
std::span<const uint8_t> Range(std::span<const uint8_t> memory, uint32_t first, uint32_t last) {
  // Example: memory 0x10000 bytes, first 0xF000, last 0x1FFFF clips to 0xF000..0xFFFF, a
  // 0x1000-byte span. A reversed range, or one starting past the end, gives an empty span.
  const auto range = ClipRange(first, last, memory.size());
  if (!range) return {};
  return memory.subspan(range->first, range->second - range->first + 1);
}

const char* ProtectionName(Protection protection) {
  switch (protection) {
    case Protection::None:
      return "none";
    case Protection::ReadProtected:
      return "read-protected";
    case Protection::FuseBlown:
      return "fuse-blown";
  }
  // Reached only for a value outside the enumerators.
  return "none";
}

std::string StateText(const Programmer& programmer) {
  std::string text = "model " + programmer.ModelText() + "\n";
  text += std::string("protection ") + ProtectionName(programmer.Chip().GetProtection()) + "\n";
  text += "heard " + std::to_string(programmer.Heard()) + "\n";
  text += "answered " + std::to_string(programmer.Answered()) + "\n";
  const auto& runs = programmer.StandaloneMode().Runs();
  for (size_t i = 0; i < runs.size(); ++i) {
    char line[96];
    // Runs are numbered from 1, and the result is printed as two hex digits.
    std::snprintf(line, sizeof line, "run %zu result 0x%02X", i + 1, runs[i].Result);
    text += line;
    if (runs[i].HasSerial) text += " serial " + std::to_string(runs[i].Serial);
    text += "\n";
  }
  return text;
}

}  // namespace

bool DumpProgrammer(const Programmer& programmer, int number, const fs::path& folder, std::string& error) {
  const std::string prefix = "C" + std::to_string(number) + "-";
  const auto path = [&](const char* name) { return folder / (prefix + name); };
  struct Piece {
    const char* Name;
    std::span<const uint8_t> Bytes;
  };
  std::vector<Piece> pieces;
  const std::string state = StateText(programmer);
  // The span points into state, which stays alive until the write loop below ends.
  pieces.push_back({"state.txt", std::span(reinterpret_cast<const uint8_t*>(state.data()), state.size())});
  if (const auto layout = programmer.Layout()) {
    const SimChip& chip = programmer.Chip();
    const ParamFields& p = *layout;
    pieces.push_back({"main.bin", Range(chip.Main(), p.MainFlashStart, p.MainFlashEnd)});
    // On MSPM0 the info piece is the leading InfoBytes of NONMAIN, cut to its size. On MSP430 it
    // is that many bytes of the main image from InfoFlashStart.
    if (p.InfoBytes() != 0) {
      pieces.push_back(
          {"info.bin", p.IsMspm0()
                           ? chip.Nonmain().first(std::min<size_t>(p.InfoBytes(), chip.Nonmain().size()))
                           : Range(chip.Main(), p.InfoFlashStart, p.InfoFlashStart + p.InfoBytes() - 1)});
    }
    // An empty or reversed BSL range writes no file.
    if (!p.IsMspm0() && p.BslFlashEnd > p.BslFlashStart)
      pieces.push_back({"bsl.bin", Range(chip.Main(), p.BslFlashStart, p.BslFlashEnd)});
    if (p.IsMspm0() && p.InfoFlashSize != 0)
      pieces.push_back({"dataflash.bin",
                        chip.DataFlash().first(std::min<size_t>(p.InfoFlashSize, chip.DataFlash().size()))});
  }
  // Sent whole; the firmware file's size is whatever FirmwareMemory spans.
  if (programmer.FirmwareBlocks() > 0) pieces.push_back({"firmware.bin", programmer.FirmwareMemory()});
  for (const Piece& piece : pieces) {
    if (!WriteBytes(path(piece.Name), piece.Bytes)) {
      error = "cannot write " + path(piece.Name).string();
      return false;
    }
  }
  return true;
}

}  // namespace quorlin::sim
