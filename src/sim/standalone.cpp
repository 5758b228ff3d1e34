/*
 * Stores the download commands of the simulated programmer and replays standalone programming from
 * them. TakePackage unscrambles and checks the package block, then clears all stored images before
 * reading the settings; the main, data and driver downloads that follow succeed only once a
 * package is held. Restart arms the work, and each RunNext consumes one outcome: it inserts and
 * erases a blank chip, copies the main image with the next serial number written in, programs main
 * flash block by block and then info, data or nonmain memory depending on the chip family, and
 * reports every phase through the callback.
 */
#include "standalone.h"

#include <algorithm>
#include <memory>

#include "link/download_package.h"
#include "wire/byte_order.h"
#include "wire/checks.h"
#include "wire/protocol.h"

namespace quorlin::sim {
namespace {

namespace db = download_block;
namespace pr = progress_report;

// A block passes only when it starts with the signature, its CRC-16 and its 16-bit sum over the
// bytes before each check field equal the stored little-endian values, and its first kHalf bytes
// repeat as the next kHalf bytes.
bool BlockChecksGood(std::span<const uint8_t> block) {
  if (!std::equal(db::kSignature.begin(), db::kSignature.end(), block.begin())) return false;
  if (Crc16(block, 0, db::kCheck - 1) != GetLe16(block, db::kCheck)) return false;
  if (static_cast<uint16_t>(AccSum(block, 0, db::kSum - 1)) != GetLe16(block, db::kSum)) return false;
  return std::equal(block.begin(), block.begin() + db::kHalf, block.begin() + db::kHalf);
}

// Reads every field from a fixed offset of the unscrambled block. The count limit is read as
// signed because HasWork treats a negative limit as no limit.
DownloadSettings ReadSettings(std::span<const uint8_t> block) {
  DownloadSettings s;
  s.Params = ReadParamFields(block.subspan(db::kParamBlock, kParamBlockSize));
  s.SnMode = block[db::kSnMode];
  s.SnLength = block[db::kSnLength];
  s.SnStride = GetLe16(block, db::kSnStep);
  s.SnAddress = GetLe32(block, db::kSnAddress);
  s.SnFirst = GetLe32(block, db::kSnFirst);
  s.SnHigh = GetLe32(block, db::kSnHigh);
  s.CountLimitOn = block[db::kCountLimitOn] == kOptionOn;
  s.CountLimit = static_cast<int32_t>(GetLe32(block, db::kCountLimit));
  return s;
}

// Copies bytes into buffer at offset, keeping inside it.
void Store(std::span<uint8_t> buffer, uint64_t offset, std::span<const uint8_t> bytes) {
  // An offset at or past the end stores nothing, and bytes running past the end are cut, so a
  // block that starts 0x100 bytes before the end copies only 0x100 bytes.
  if (offset >= buffer.size()) return;
  const size_t n = std::min<uint64_t>(bytes.size(), buffer.size() - offset);
  std::copy_n(bytes.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

uint8_t Standalone::TakePackage(std::span<const uint8_t> scrambled, uint16_t key) {
  // Only the first kSize bytes are used; anything after them is ignored.
  if (scrambled.size() < db::kSize) return kResultFrameError;
  std::array<uint8_t, db::kSize> block{};
  std::copy_n(scrambled.begin(), db::kSize, block.begin());
  // The unscrambling works on a copy, so a package that fails its checks leaves the caller's bytes
  // and the previous download untouched.
  ScrambleDownloadPackage(block, key);
  if (!BlockChecksGood(block)) return kResultPacketCheckError;
  // A new download replaces everything the previous one left. The memory is
  // erased where it lies: a fresh 2 MB image per package costs the serving
  // loop milliseconds of page faults that hold back every other line.
  std::destroy_at(stored_.get());
  std::construct_at(stored_.get());
  hasPackage_ = true;
  // The driver, the data flash flag and the active state are cleared as well, so standalone work
  // stops until the next Restart.
  driver_.clear();
  driverSize_ = 0;
  hasDataFlash_ = false;
  active_ = false;
  settings_ = ReadSettings(block);
  std::copy_n(block.begin() + db::kNonmain, db::kNonmainSize, stored_->NonmainImage.begin());
  return kResultAcknowledge;
}

uint8_t Standalone::TakeMainBlock(uint16_t blockIndex, std::span<const uint8_t> block) {
  if (!hasPackage_) return kStatusCommandFailed;
  const uint32_t base = settings_.Params.MainFlashStart;
  // The block lands at the main flash start rounded down to a multiple of kImageRowSize, plus
  // kBlockIndexBytes per block index. The sum is formed in 64 bits so a large index cannot wrap,
  // and Store cuts whatever runs past the image.
  Store(stored_->MainImage, uint64_t{base} - base % kImageRowSize + uint64_t{kBlockIndexBytes} * blockIndex,
        block);
  return kResultAcknowledge;
}

uint8_t Standalone::TakeDataBlock(bool mspm0, uint16_t blockIndex, std::span<const uint8_t> block) {
  if (!hasPackage_) return kStatusCommandFailed;
  if (mspm0) {
    // MSPM0 data blocks go to the separate data flash image, and the flag makes StoredDataFlash
    // return it.
    Store(stored_->DataFlashImage, uint64_t{kBlockIndexBytes} * blockIndex, block);
    hasDataFlash_ = true;
    return kResultAcknowledge;
  }
  // For other chips the first kInfoBslHalf bytes are information flash, stored at the info start
  // rounded down to a row, and any remainder is BSL memory stored at kBslImageBase.
  const uint32_t info = settings_.Params.InfoFlashStart;
  Store(stored_->MainImage, info - info % kImageRowSize, block.first(std::min(block.size(), kInfoBslHalf)));
  if (block.size() > kInfoBslHalf) Store(stored_->MainImage, kBslImageBase, block.subspan(kInfoBslHalf));
  return kResultAcknowledge;
}

uint8_t Standalone::TakeDriver(uint16_t fileSize, std::span<const uint8_t> driver) {
  if (!hasPackage_) return kStatusCommandFailed;
  driver_.assign(driver.begin(), driver.end());
  // The declared file size is kept apart from the number of driver bytes actually received.
  driverSize_ = fileSize;
  return kResultAcknowledge;
}

void Standalone::Restart() {
  // Restart without a package leaves the programmer inactive.
  active_ = hasPackage_;
}

std::span<const uint8_t> Standalone::StoredMain() const {
  // Each stored image reads as empty until a package has arrived; data flash also needs a data
  // block after that package.
  return hasPackage_ ? std::span<const uint8_t>(stored_->MainImage) : std::span<const uint8_t>{};
}

std::span<const uint8_t> Standalone::StoredNonmain() const {
  return hasPackage_ ? std::span<const uint8_t>(stored_->NonmainImage).first(db::kNonmainSize)
                     : std::span<const uint8_t>{};
}

std::span<const uint8_t> Standalone::StoredDataFlash() const {
  return hasPackage_ && hasDataFlash_ ? std::span<const uint8_t>(stored_->DataFlashImage)
                                      : std::span<const uint8_t>{};
}

std::span<const uint8_t> Standalone::StoredDriver() const {
  return driver_;
}

void Standalone::SetOutcomes(std::vector<Outcome> outcomes) {
  outcomes_ = std::move(outcomes);
  // New outcomes start from the first one, but the good count and the runs are kept, so serial
  // numbers continue from the earlier list.
  next_ = 0;
}

bool Standalone::HasWork() const {
  if (!active_ || next_ >= outcomes_.size()) return false;
  // With the limit on and set to 3, three good runs stop the work even while outcomes remain;
  // failed runs do not count toward the limit.
  return !settings_.CountLimitOn || settings_.CountLimit < 0 || good_ < settings_.CountLimit;
}

uint64_t Standalone::NextSerial() const {
  // SnHigh supplies the upper 32 bits. With a first number of 100 and a stride of 2, the fourth
  // good chip (good_ = 3) gets 106; any length other than the long one keeps only the low 32 bits.
  const uint64_t first = (uint64_t{settings_.SnHigh} << 32) | settings_.SnFirst;
  const uint64_t value = first + uint64_t{settings_.SnStride} * static_cast<uint64_t>(good_);
  return settings_.SnLength == kSnLengthLong ? value : static_cast<uint32_t>(value);
}

bool Standalone::InsertSerial(std::vector<uint8_t>& image) const {
  // Any length other than kSnLengthLong writes kSnLengthShort bytes.
  const size_t length = settings_.SnLength == kSnLengthLong ? kSnLengthLong : kSnLengthShort;
  const uint64_t serial = NextSerial();
  const uint32_t at = settings_.SnAddress;
  // The fit check subtracts rather than adds, so at + length cannot overflow; a serial that does
  // not fit leaves the image unchanged.
  if (at >= image.size() || image.size() - at < length) return false;
  const bool reversed = (settings_.Params.IfaceFlags & kIfaceSnBigEndian) != 0;
  // Bytes are taken least significant first. In a four-byte field, 0x11223344 is written as 44 33
  // 22 11, or as 11 22 33 44 when the big-endian flag reverses the positions.
  for (size_t i = 0; i < length; ++i)
    image[at + (reversed ? length - 1 - i : i)] = static_cast<uint8_t>(serial >> (8 * i));
  return true;
}

bool Standalone::RunNext(SimChip& chip, const Progress& report) {
  if (!HasWork()) return false;
  // The outcome is consumed first, and a failing outcome still goes through every phase; its
  // result appears only in the completed report and in the run record.
  const Outcome outcome = outcomes_[next_++];
  const ParamFields& p = settings_.Params;
  report(pr::kPhaseInit, 0, 0, 0);
  chip.InsertBlank();
  report(pr::kPhaseBlankCheck, 0, 0, 0);
  report(pr::kPhaseErase, 0, 0, 0);
  chip.Erase(p);

  StandaloneRun run;
  run.Result = outcome.Result;
  // This chip's image: the download with its serial number in place, in a
  // buffer kept from chip to chip.
  std::vector<uint8_t>& image = chipImage_;
  image.assign(stored_->MainImage.begin(), stored_->MainImage.end());
  // Only good runs with a serial mode set get a number, and only when it fits in the image, so
  // failed chips use up no serial.
  if (settings_.SnMode != 0 && outcome.Good() && InsertSerial(image)) {
    run.HasSerial = true;
    run.Serial = NextSerial();
  }
  const auto range = ClipRange(p.MainFlashStart, p.MainFlashEnd, kMainImageSize);
  // kb counts in kBlockIndexBytes units and advances one image block per step, reported against
  // FlashSizeKB. Each block is cut at the clipped end, and nothing is programmed when the range
  // clips away entirely.
  for (uint32_t kb = 0; range && kb < p.FlashSizeKB; kb += kImageBlockSize / kBlockIndexBytes) {
    report(pr::kPhaseProgramMain, 0, static_cast<uint16_t>(kb), p.FlashSizeKB);
    const uint64_t from = uint64_t{range->first} + uint64_t{kb} * kBlockIndexBytes;
    if (from > range->second) break;
    const size_t n = std::min<uint64_t>(kImageBlockSize, range->second - from + 1);
    chip.ProgramMain(static_cast<uint32_t>(from), std::span<const uint8_t>(image).subspan(from, n),
                     range->first, range->second);
  }
  // Info flash is written only when erasing it is requested, and writes are confined to the start
  // through InfoChangeableLast.
  if (!p.IsMspm0() && p.EraseInfo() && p.InfoBytes() != 0) {
    // Computed wide: a start near the top of the address space must not wrap past the check.
    if (uint64_t{p.InfoFlashStart} + p.InfoBytes() <= image.size())
      chip.ProgramMain(p.InfoFlashStart,
                       std::span<const uint8_t>(image).subspan(p.InfoFlashStart, p.InfoBytes()),
                       p.InfoFlashStart, p.InfoChangeableLast());
  }
  if (p.IsMspm0()) {
    const auto data = StoredDataFlash();
    if (!data.empty() && p.InfoFlashSize != 0) {
      report(pr::kPhaseProgramDataFlash, 0, 0, kImageBlockSize / kBlockIndexBytes);
      // At most InfoFlashSize bytes are copied, or fewer when the stored data flash is shorter.
      std::copy_n(data.begin(), std::min<size_t>(p.InfoFlashSize, data.size()), chip.DataFlash().begin());
    }
    if (p.NonmainEnabled()) {
      report(pr::kPhaseProgramConfig, 0, 0, 0);
      // Nonmain writes are capped at the smaller of InfoBytes and the stored nonmain size.
      chip.WriteNonmain(StoredNonmain().first(std::min<size_t>(p.InfoBytes(), db::kNonmainSize)));
    }
  }
  // The verify phases are only reported; the outcome alone decides the result.
  report(pr::kPhaseVerifyMain, 0, 0, 0);
  if (p.IsMspm0() && p.NonmainEnabled()) report(pr::kPhaseVerifyNonmain, 0, 0, 0);
  report(pr::kPhaseCompleted, outcome.Result, 0, 0);
  // good_ rises after the serial is taken, so the next good chip gets the next number.
  if (outcome.Good()) ++good_;
  runs_.push_back(run);
  return true;
}

}  // namespace quorlin::sim
