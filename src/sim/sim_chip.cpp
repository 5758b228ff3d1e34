/*
 * Models the chip in a simulated programmer's socket: main, data-flash and NONMAIN images plus a
 * protection state. FindChipType builds a chip's memory map through ApplyFamilyRule and
 * CompleteChipMap on a scratch AppState. Erase, blank check and programming take a ParamFields and
 * go through ClipRange, so ranges past an image are cut short or skipped. Erased flash reads 0xFF,
 * and programming can only clear bits.
 */
#include "sim_chip.h"

#include <algorithm>

#include "chips/chip_tables.h"
#include "chips/family_rules.h"
#include "image/nonmain.h"
#include "state/app_state.h"
#include "wire/byte_order.h"

namespace quorlin::sim {

// Gives nullopt when the name is not found or no family rule applies. Map fields not copied here
// stay zero.
std::optional<ChipType> FindChipType(const std::string& name) {
  const auto position = FindChip(name);
  if (!position) return std::nullopt;
  AppState state;
  state.ChipName = name;
  if (!ApplyFamilyRule(state, position->Series, position->Chip)) return std::nullopt;
  CompleteChipMap(state);
  ChipType type{name, {}};
  ParamFields& map = type.Map;
  map.FamilyCode = state.FamilyCode;
  map.ChipVariant = state.ChipVariant;
  map.InfoSegCount = state.InfoSegCount;
  map.FlashSizeKB = state.FlashSizeKB;
  map.InfoFlashSize = state.InfoFlashSize;
  map.MainFlashStart = state.MainFlashStart;
  map.MainFlashEnd = state.MainFlashEnd;
  map.InfoFlashStart = state.InfoFlashStart;
  map.BslFlashStart = state.BslFlashStart;
  map.BslFlashEnd = state.BslFlashEnd;
  return type;
}

// Example: first 0x100, last 0x2FF and size 0x200 give 0x100..0x1FF, while first 0x200 gives
// nullopt. A size of zero always gives nullopt, so size - 1 never underflows.
std::optional<std::pair<uint32_t, uint32_t>> ClipRange(uint32_t first, uint32_t last, size_t size) {
  if (last < first || first >= size) return std::nullopt;
  return std::make_pair(first, std::min<uint32_t>(last, static_cast<uint32_t>(size - 1)));
}

namespace {

void EraseRange(std::span<uint8_t> memory, uint32_t first, uint32_t last) {
  if (const auto range = ClipRange(first, last, memory.size()))
    std::fill(memory.begin() + range->first, memory.begin() + range->second + 1, uint8_t{0xFF});
}

// A range wholly outside memory counts as blank.
bool RangeBlank(std::span<const uint8_t> memory, uint32_t first, uint32_t last) {
  const auto range = ClipRange(first, last, memory.size());
  return !range || std::all_of(memory.begin() + range->first, memory.begin() + range->second + 1,
                               [](uint8_t b) { return b == 0xFF; });
}

}  // namespace

SimChip::SimChip() : memory_(std::make_unique<Images>()) {
  InsertBlank();
}

// Changing the type reinserts a blank chip, so the NONMAIN defaults follow the new name.
void SimChip::SetType(std::optional<ChipType> type) {
  type_ = std::move(type);
  InsertBlank();
}

void SimChip::InsertBlank() {
  std::ranges::fill(memory_->MainImage, uint8_t{0xFF});
  std::ranges::fill(memory_->DataFlashImage, uint8_t{0xFF});
  FillNonmainDefaults();
  protection_ = Protection::None;
}

void SimChip::FillNonmainDefaults() {
  // Any chip in the socket: the defaults of the MSPM0 G parts.
  NonmainDefaults(*memory_, type_ ? type_->Name : std::string("MSPM0G"));
}

// On MSPM0 only main and data flash are erased; NONMAIN is left alone. On MSP430 the info range is
// erased only when asked for and only up to InfoChangeableLast, and the BSL range likewise only
// when asked for.
void SimChip::Erase(const ParamFields& p) {
  EraseRange(Main(), p.MainFlashStart, p.MainFlashEnd);
  if (p.IsMspm0()) {
    if (p.InfoFlashSize != 0) EraseRange(DataFlash(), 0, p.InfoFlashSize - 1u);
    return;
  }
  if (p.EraseInfo() && p.InfoSegCount != 0) EraseRange(Main(), p.InfoFlashStart, p.InfoChangeableLast());
  if (p.EraseBsl()) EraseRange(Main(), p.BslFlashStart, p.BslFlashEnd);
}

// Checks the same ranges and conditions that Erase clears, so a blank check right after Erase
// passes.
bool SimChip::IsBlank(const ParamFields& p) const {
  if (!RangeBlank(Main(), p.MainFlashStart, p.MainFlashEnd)) return false;
  if (p.IsMspm0()) return p.InfoFlashSize == 0 || RangeBlank(DataFlash(), 0, p.InfoFlashSize - 1u);
  if (p.EraseInfo() && p.InfoSegCount != 0 && !RangeBlank(Main(), p.InfoFlashStart, p.InfoChangeableLast()))
    return false;
  return !p.EraseBsl() || RangeBlank(Main(), p.BslFlashStart, p.BslFlashEnd);
}

// The 64-bit end keeps at plus size from wrapping. Bytes outside [first,last] or past the image
// are skipped and count as good. ANDing models flash, which only clears bits. Example: a cell
// holding 0xF0 given 0x0F becomes 0x00, so the result is false.
bool SimChip::ProgramMain(uint32_t at, std::span<const uint8_t> bytes, uint32_t first, uint32_t last) {
  if (bytes.empty()) return true;
  const uint64_t end = uint64_t{at} + bytes.size() - 1;
  const uint32_t lo = std::max(at, first);
  const uint32_t hi = static_cast<uint32_t>(std::min<uint64_t>(end, last));
  const auto range = ClipRange(lo, hi, memory_->MainImage.size());
  if (!range) return true;
  bool good = true;
  const std::span<uint8_t> main = Main();
  for (uint32_t a = range->first; a <= range->second; ++a) {
    const uint8_t want = bytes[a - at];
    main[a] &= want;
    good = good && main[a] == want;
  }
  return good;
}

// The copy is cut to the image size. A policy word other than kSwdAccessEnabled sets read
// protection, and only MassErase or a blank insert clears it again.
void SimChip::WriteNonmain(std::span<const uint8_t> bytes) {
  const size_t n = std::min(bytes.size(), memory_->NonmainImage.size());
  std::copy_n(bytes.begin(), n, memory_->NonmainImage.begin());
  if (GetLe16(Nonmain(), kSwdPolicyWordOffset) != kSwdAccessEnabled) protection_ = Protection::ReadProtected;
}

// NONMAIN keeps its contents, yet protection is cleared.
void SimChip::MassErase() {
  std::ranges::fill(memory_->MainImage, uint8_t{0xFF});
  std::ranges::fill(memory_->DataFlashImage, uint8_t{0xFF});
  protection_ = Protection::None;
}

void SimChip::FactoryReset() {
  MassErase();
  FillNonmainDefaults();
}

}  // namespace quorlin::sim
