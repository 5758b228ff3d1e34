#include "ops/download_block.h"

#include <algorithm>
#include <string>

#include "app/context.h"
#include "link/byte_order.h"
#include "link/checks.h"
#include "ops/collect_settings.h"

namespace quorlin {
namespace {

constexpr size_t kHalfBlock = 512;
constexpr size_t kComplementedBytes = 80;  // the shown checksum and vectors overwrite the last 20
constexpr size_t kComplementOffset = 132;
constexpr uint32_t kVectorStart = 0xFFE0;
constexpr size_t kVectorBytes = 32;
constexpr size_t kRandomOffset = 304;
constexpr size_t kRandomBytes = 204;
constexpr size_t kCheckOffset = 508;
constexpr size_t kSumOffset = 510;
constexpr size_t kNonmainBytes = 1024;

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
uint32_t ProgrammerRank(const Context& ctx, int channel) {
  uint32_t rank = 0;
  for (int k = 0; k < channel && k < kChannelCount; ++k) rank += ctx.channels[k].ProgrammerFound ? 1 : 0;
  return rank;
}

}  // namespace

void BuildDownloadBlock(Context& ctx, int channel, std::span<uint8_t, kDownloadBlockSize> out) {
  const AppState& s = ctx.state;
  const uint32_t k = ProgrammerRank(ctx, channel);
  std::fill(out.begin(), out.end(), uint8_t{0});

  out[0] = 'Z';
  out[1] = 'W';
  out[2] = 'L';
  out[3] = 'P';
  BuildParamBlock(ctx, out.subspan<4, kParamBlockSize>());

  // This programmer's serial numbers interleave with those of the others.
  out[100] = s.SnMode;
  out[101] = s.SnLength;
  PutLe16(out, 102, static_cast<uint16_t>(s.SnStep * s.DevicesFound));
  PutLe32(out, 104, s.SnAddress);
  PutLe32(out, 108, s.SnLow + k * s.SnStep);
  PutLe32(out, 112, s.SnHigh);
  out[116] = s.CountLimitOn;
  PutLe32(out, 118, static_cast<uint32_t>(s.CountLimit));

  for (size_t i = 0; i < kComplementedBytes; ++i) out[kComplementOffset + i] = static_cast<uint8_t>(~out[i]);

  PutLe16(out, 192, s.ShownChecksum.First);
  PutLe16(out, 194, s.ShownChecksum.Second);
  const auto vectors = ctx.images.MainImage.begin() + kVectorStart;
  std::copy(vectors, vectors + kVectorBytes, out.begin() + 196);

  PutName(s.ChipName, out.subspan(240, 16));
  PutName(s.ObjFileName, out.subspan(256, 48));
  for (size_t i = 0; i < kRandomBytes; ++i) out[kRandomOffset + i] = ctx.random.Byte();

  PutLe16(out, kCheckOffset, Crc16(out, 0, kCheckOffset - 1));
  PutLe16(out, kSumOffset, static_cast<uint16_t>(AccSum(out, 0, kSumOffset - 1)));

  std::copy(out.begin(), out.begin() + kHalfBlock, out.begin() + kHalfBlock);
  std::copy_n(ctx.images.NonmainImage.begin(), kNonmainBytes, out.begin() + 2 * kHalfBlock);
}

}  // namespace quorlin
