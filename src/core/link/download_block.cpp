/*
 * Fills the download block in a fixed order: signature, ParamBlock with the shared image checks,
 * serial-number and count-limit fields, a complement of the leading bytes, the shown checksum, the
 * vectors from the main image, names, random bytes, a CRC and a sum, then a copy of the first half
 * and finally the NONMAIN bytes. Each later step relies on bytes the earlier ones wrote.
 */
#include "link/download_block.h"

#include <algorithm>
#include <string>

#include "link/param_block.h"
#include "state/context.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

namespace db = download_block;

// The text's first field.size() bytes, zero-padded; a lone '?' when empty.
void PutName(const std::string& text, std::span<uint8_t> field) {
  std::fill(field.begin(), field.end(), uint8_t{0});
  if (text.empty()) {
    field[0] = '?';
    return;
  }
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

// The programmer's place among those the last search found, so that first
// numbers 0 .. DevicesFound - 1 steps above SnLow never overlap, whatever
// gaps lie between the channels.
uint32_t ProgrammerRank(const ChannelTable& channels, int channel) {
  // Example: with programmers found on channels 0 and 3, channel 5 gets rank 2 and channel 3 gets
  // rank 1.
  uint32_t rank = 0;
  for (int k = 0; k < channel && k < kChannelCount; ++k) rank += channels[k].ProgrammerFound ? 1 : 0;
  return rank;
}

}  // namespace

ProgrammerNumbers DownloadSerialNumbers(const ChannelTable& channels, int channel, const AppState& s) {
  // Example: with SnLow 1000, SnStep 1 and three programmers found, rank 2 starts at 1002 with
  // step 3 (1002, 1005, ...), while the others start at 1000 and 1001. The sum wraps at 32 bits.
  const uint32_t first = s.SnLow + ProgrammerRank(channels, channel) * s.SnStep;
  return ProgrammerNumbers{(uint64_t{s.SnHigh} << 32) | first,
                           static_cast<uint16_t>(s.SnStep * s.DevicesFound)};
}

void BuildDownloadBlock(Context& ctx, int channel, std::span<uint8_t, kDownloadBlockSize> out) {
  const AppState& s = ctx.state;
  const ProgrammerNumbers numbers = DownloadSerialNumbers(ctx.channels, channel, ctx.state);
  std::fill(out.begin(), out.end(), uint8_t{0});

  std::copy(db::kSignature.begin(), db::kSignature.end(), out.begin());
  BuildParamBlock(ctx.state, ctx.random, out.subspan<db::kParamBlock, kParamBlockSize>());

  // This programmer's serial numbers interleave with those of the others; the
  // step is cut to its 16-bit field.
  out[db::kSnMode] = s.SnMode;
  out[db::kSnLength] = s.SnLength;
  PutLe16(out, db::kSnStep, numbers.Step);
  PutLe32(out, db::kSnAddress, s.SnAddress);
  PutLe32(out, db::kSnFirst, static_cast<uint32_t>(numbers.First));
  PutLe32(out, db::kSnHigh, s.SnHigh);
  out[db::kCountLimitOn] = s.CountLimitOn;
  PutLe32(out, db::kCountLimit, static_cast<uint32_t>(s.CountLimit));

  // This runs after the fields above, so the complement reflects whatever they put into the first
  // kComplementSize bytes.
  for (size_t i = 0; i < db::kComplementSize; ++i) out[db::kComplement + i] = static_cast<uint8_t>(~out[i]);

  PutLe16(out, db::kShownChecksumLow, s.ShownChecksum.First);
  PutLe16(out, db::kShownChecksumHigh, s.ShownChecksum.Second);
  // MainImage must hold kVectorBytes bytes from kVectorStart.
  const auto vectors = ctx.images.MainImage.begin() + kVectorStart;
  std::copy(vectors, vectors + kVectorBytes, out.begin() + db::kVectors);

  PutName(s.ChipName, out.subspan(db::kChipName, db::kChipNameSize));
  PutName(s.ObjFileName, out.subspan(db::kObjFileName, db::kObjFileNameSize));
  for (size_t i = 0; i < db::kRandomSize; ++i) out[db::kRandom + i] = ctx.random.Byte();

  // The checks are written after the random bytes so that they cover them.
  PutLe16(out, db::kCheck, Crc16(out, 0, db::kCheck - 1));
  PutLe16(out, db::kSum, static_cast<uint16_t>(AccSum(out, 0, db::kSum - 1)));

  // The copy comes after every earlier write, so the second half repeats the finished first half.
  std::copy(out.begin(), out.begin() + db::kHalf, out.begin() + db::kHalf);
  // NonmainImage must hold kNonmainSize bytes. Because these bytes are written after the copy, the
  // copied half does not carry them.
  std::copy_n(ctx.images.NonmainImage.begin(), db::kNonmainSize, out.begin() + db::kNonmain);
}

}  // namespace quorlin
