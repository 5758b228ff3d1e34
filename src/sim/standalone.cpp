#include "standalone.h"

#include <algorithm>
#include <cstring>

#include "device_status.h"
#include "link/byte_order.h"
#include "link/checks.h"
#include "link/download_package.h"

namespace quorlin::sim {
namespace {

constexpr uint8_t kMagic[] = {'Z', 'W', 'L', 'P'};
constexpr size_t kParamOffset = 4;
constexpr size_t kCheckedBytes = 512;
constexpr size_t kNonmainOffset = 1024;
constexpr size_t kNonmainBytes = 1024;
constexpr size_t kHalfBlock = 2048;
constexpr uint32_t kBslImageBase = 0x1000;
constexpr uint8_t kCountLimitOn = 0x0F;
constexpr uint8_t kSerialReversed = 0x10;    // IfaceFlags: low byte at the high address
constexpr uint8_t kProgramInfoFlags = 0x0C;  // FamilyFlags: information memory is programmed

// Progress phases of a standalone run.
constexpr uint8_t kPhaseInit = 0x10;
constexpr uint8_t kPhaseBlankCheck = 0x20;
constexpr uint8_t kPhaseErase = 0x30;
constexpr uint8_t kPhaseMain = 0x40;
constexpr uint8_t kPhaseDataFlash = 0x50;
constexpr uint8_t kPhaseVerify = 0x70;
constexpr uint8_t kPhaseNonmainVerify = 0x7A;
constexpr uint8_t kPhaseNonmain = 0xA0;
constexpr uint8_t kPhaseDone = 0xF0;

bool BlockChecksGood(std::span<const uint8_t> block) {
  if (!std::equal(std::begin(kMagic), std::end(kMagic), block.begin())) return false;
  if (Crc16(block, 0, 507) != GetLe16(block, 508)) return false;
  if (static_cast<uint16_t>(AccSum(block, 0, 509)) != GetLe16(block, 510)) return false;
  return std::equal(block.begin(), block.begin() + kCheckedBytes, block.begin() + kCheckedBytes);
}

DownloadSettings ReadSettings(std::span<const uint8_t> block) {
  DownloadSettings s;
  s.Params = ReadParamFields(block.subspan(kParamOffset, kParamBlockBytes));
  s.SnMode = block[100];
  s.SnLength = block[101];
  s.SnStride = GetLe16(block, 102);
  s.SnAddress = GetLe32(block, 104);
  s.SnFirst = GetLe32(block, 108);
  s.SnHigh = GetLe32(block, 112);
  s.CountLimitOn = block[116] == kCountLimitOn;
  s.CountLimit = static_cast<int32_t>(GetLe32(block, 118));
  return s;
}

// Copies bytes into buffer at offset, keeping inside it.
void Store(std::span<uint8_t> buffer, uint64_t offset, std::span<const uint8_t> bytes) {
  if (offset >= buffer.size()) return;
  const size_t n = std::min<uint64_t>(bytes.size(), buffer.size() - offset);
  std::copy_n(bytes.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

uint8_t Standalone::TakePackage(std::span<const uint8_t> scrambled, uint16_t key) {
  if (scrambled.size() < kDownloadBlockSize) return kStatusPacketError;
  std::array<uint8_t, kDownloadBlockSize> block{};
  std::copy_n(scrambled.begin(), kDownloadBlockSize, block.begin());
  ScrambleDownloadPackage(block, key);
  if (!BlockChecksGood(block)) return kStatusPacketCheckError;
  // A new download replaces everything the previous one left.
  stored_ = std::make_unique<Images>();
  driver_.clear();
  driverSize_ = 0;
  hasDataFlash_ = false;
  active_ = false;
  settings_ = ReadSettings(block);
  std::copy_n(block.begin() + kNonmainOffset, kNonmainBytes, stored_->NonmainImage.begin());
  return kStatusAck;
}

uint8_t Standalone::TakeMainBlock(uint16_t blockIndex, std::span<const uint8_t> block) {
  if (!stored_) return kStatusCommandFailed;
  const uint32_t base = settings_.Params.MainFlashStart;
  Store(stored_->MainImage, uint64_t{base} - base % 16 + uint64_t{1024} * blockIndex, block);
  return kStatusAck;
}

uint8_t Standalone::TakeDataBlock(bool mspm0, uint16_t blockIndex, std::span<const uint8_t> block) {
  if (!stored_) return kStatusCommandFailed;
  if (mspm0) {
    Store(stored_->DataFlashImage, uint64_t{1024} * blockIndex, block);
    hasDataFlash_ = true;
    return kStatusAck;
  }
  const uint32_t info = settings_.Params.InfoFlashStart;
  Store(stored_->MainImage, info - info % 16, block.first(std::min(block.size(), kHalfBlock)));
  if (block.size() > kHalfBlock) Store(stored_->MainImage, kBslImageBase, block.subspan(kHalfBlock));
  return kStatusAck;
}

uint8_t Standalone::TakeDriver(uint16_t fileSize, std::span<const uint8_t> driver) {
  if (!stored_) return kStatusCommandFailed;
  driver_.assign(driver.begin(), driver.end());
  driverSize_ = fileSize;
  return kStatusAck;
}

void Standalone::Restart() {
  active_ = stored_ != nullptr;
}

std::span<const uint8_t> Standalone::StoredMain() const {
  return stored_ ? std::span<const uint8_t>(stored_->MainImage) : std::span<const uint8_t>{};
}

std::span<const uint8_t> Standalone::StoredNonmain() const {
  return stored_ ? std::span<const uint8_t>(stored_->NonmainImage).first(kNonmainBytes)
                 : std::span<const uint8_t>{};
}

std::span<const uint8_t> Standalone::StoredDataFlash() const {
  return stored_ && hasDataFlash_ ? std::span<const uint8_t>(stored_->DataFlashImage)
                                  : std::span<const uint8_t>{};
}

std::span<const uint8_t> Standalone::StoredDriver() const {
  return driver_;
}

void Standalone::SetOutcomes(std::vector<Outcome> outcomes) {
  outcomes_ = std::move(outcomes);
  next_ = 0;
}

bool Standalone::HasWork() const {
  if (!active_ || next_ >= outcomes_.size()) return false;
  return !settings_.CountLimitOn || settings_.CountLimit < 0 || good_ < settings_.CountLimit;
}

uint64_t Standalone::NextSerial() const {
  const uint64_t first = (uint64_t{settings_.SnHigh} << 32) | settings_.SnFirst;
  const uint64_t value = first + uint64_t{settings_.SnStride} * static_cast<uint64_t>(good_);
  return settings_.SnLength == 8 ? value : static_cast<uint32_t>(value);
}

bool Standalone::InsertSerial(std::vector<uint8_t>& image) const {
  const size_t length = settings_.SnLength == 8 ? 8 : 4;
  const uint64_t serial = NextSerial();
  const uint32_t at = settings_.SnAddress;
  if (at >= image.size() || image.size() - at < length) return false;
  const bool reversed = (settings_.Params.IfaceFlags & kSerialReversed) != 0;
  for (size_t i = 0; i < length; ++i)
    image[at + (reversed ? length - 1 - i : i)] = static_cast<uint8_t>(serial >> (8 * i));
  return true;
}

bool Standalone::RunNext(SimChip& chip, const Progress& report) {
  if (!HasWork()) return false;
  const Outcome outcome = outcomes_[next_++];
  const ParamFields& p = settings_.Params;
  report(kPhaseInit, 0, 0, 0);
  chip.InsertBlank();
  report(kPhaseBlankCheck, 0, 0, 0);
  report(kPhaseErase, 0, 0, 0);
  chip.Erase(p);

  StandaloneRun run;
  run.Result = outcome.Result;
  // This chip's image: the download with its serial number in place.
  std::vector<uint8_t> image(stored_->MainImage.begin(), stored_->MainImage.end());
  if (settings_.SnMode != 0 && outcome.Good() && InsertSerial(image)) {
    run.HasSerial = true;
    run.Serial = NextSerial();
  }
  const auto range = ClipRange(p.MainFlashStart, p.MainFlashEnd, kMainImageSize);
  for (uint32_t kb = 0; range && kb < p.FlashSizeKB; kb += 4) {
    report(kPhaseMain, 0, static_cast<uint16_t>(kb), p.FlashSizeKB);
    const uint64_t from = uint64_t{range->first} + uint64_t{kb} * 1024;
    if (from > range->second) break;
    const size_t n = std::min<uint64_t>(4096, range->second - from + 1);
    chip.ProgramMain(static_cast<uint32_t>(from), std::span<const uint8_t>(image).subspan(from, n),
                     range->first, range->second);
  }
  if (!p.IsMspm0() && (p.FamilyFlags & kProgramInfoFlags) != 0 && p.InfoBytes() != 0) {
    const uint32_t last = p.InfoFlashStart + p.InfoBytes() - 1;
    if (last < image.size())
      chip.ProgramMain(p.InfoFlashStart,
                       std::span<const uint8_t>(image).subspan(p.InfoFlashStart, p.InfoBytes()),
                       p.InfoFlashStart, last);
  }
  if (p.IsMspm0()) {
    const auto data = StoredDataFlash();
    if (!data.empty() && p.InfoFlashSize != 0) {
      report(kPhaseDataFlash, 0, 0, 4);
      std::copy_n(data.begin(), std::min<size_t>(p.InfoFlashSize, data.size()), chip.DataFlash().begin());
    }
    if (p.NonmainEnabled()) {
      report(kPhaseNonmain, 0, 0, 0);
      chip.WriteNonmain(StoredNonmain().first(std::min<size_t>(p.InfoBytes(), kNonmainBytes)));
    }
  }
  report(kPhaseVerify, 0, 0, 0);
  if (p.IsMspm0() && p.NonmainEnabled()) report(kPhaseNonmainVerify, 0, 0, 0);
  report(kPhaseDone, outcome.Result, 0, 0);
  if (outcome.Good()) ++good_;
  runs_.push_back(run);
  return true;
}

}  // namespace quorlin::sim
