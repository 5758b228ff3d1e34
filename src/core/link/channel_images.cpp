/*
 * Picks, per channel, between the shared image data and the data of the channel's own serial
 * number. Each function asks ActiveSerial, which yields the channel's OnlineSerial only for a
 * valid channel whose serial is active; otherwise it falls back to the shared sums or images, or
 * leaves dest untouched.
 */
#include "link/channel_images.h"

#include <algorithm>

#include "state/app_state.h"
#include "state/images.h"

namespace quorlin {
namespace {

// The channel's serial number, or nothing when its chain has none.
const OnlineSerial* ActiveSerial(const ChannelTable& channels, int channel) {
  if (!ValidChannel(channel)) return nullptr;
  const OnlineSerial& serial = channels[channel].Serial;
  return serial.Active ? &serial : nullptr;
}

}  // namespace

ImageChecks SharedImageChecks(const ImageSums& s) {
  return ImageChecks{.MainCrc16 = s.MainCrc16,
                     .MainAcc16 = s.MainAcc16,
                     .ImageCrc32 = s.ImageCrc32,
                     .InfoCrc16 = s.InfoCrc16,
                     .InfoAcc16 = s.InfoAcc16,
                     .NonmainCrc16 = s.NonmainCrc16,
                     .NonmainAcc16 = s.NonmainAcc16};
}

ImageChecks ChannelImageChecks(const ChannelTable& channels, int channel, const ImageSums& sums) {
  const OnlineSerial* serial = ActiveSerial(channels, channel);
  return serial ? serial->Checks : SharedImageChecks(sums);
}

void PutChannelMainBytes(const ChannelTable& channels, int channel, size_t first, std::span<uint8_t> dest) {
  const OnlineSerial* serial = ActiveSerial(channels, channel);
  if (!serial) return;
  // Bounded by both the count and the array size, so a count above the array never reads past it.
  const size_t count = std::min<size_t>(serial->MainByteCount, serial->MainBytes.size());
  for (size_t i = 0; i < count; ++i) {
    const MainImageByte& byte = serial->MainBytes[i];
    // Testing Index >= first before subtracting avoids unsigned wrap: with first 1024 and 1024
    // dest bytes, index 1030 lands in dest[6] and index 2048 is skipped.
    if (byte.Index >= first && byte.Index - first < dest.size()) dest[byte.Index - first] = byte.Value;
  }
}

std::span<const uint8_t> ChannelNonmainImage(const ChannelTable& channels, int channel,
                                             const Images& images) {
  const OnlineSerial* serial = ActiveSerial(channels, channel);
  if (serial && !serial->Nonmain.empty()) return serial->Nonmain;
  return images.NonmainImage;
}

}  // namespace quorlin
