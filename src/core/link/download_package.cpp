/*
 * Builds the download block straight into the channel's PacketBuf and scrambles it there. The key
 * is also sent as the parameter word, and the header and block go out together.
 */
#include "link/download_package.h"

#include "link/packet_header.h"
#include "state/context.h"

namespace quorlin {

void ScrambleDownloadPackage(std::span<uint8_t, kDownloadBlockSize> package, uint16_t key) {
  // Example: key 0x1234 masks the even bytes with (0x34 ^ K0) | top bit and the odd bytes with
  // (0x12 ^ K1) | top bit.
  const uint8_t mask0 = static_cast<uint8_t>(((key & 0xFF) ^ kPackageMaskK0) | kPackageMaskTopBit);
  const uint8_t mask1 = static_cast<uint8_t>(((key >> 8) ^ kPackageMaskK1) | kPackageMaskTopBit);
  for (size_t i = 0; i < package.size(); i += 2) {
    package[i] ^= mask0;
    package[i + 1] ^= mask1;
  }
}

bool DownloadPackage(Context& ctx, int channel, uint16_t key) {
  const auto payload =
      BeginPacket(ctx.channels, channel, ctx.state, kCmdDownloadPackage, key, kDownloadBlockSize);
  if (!payload) return false;
  const auto package = payload->first<kDownloadBlockSize>();
  BuildDownloadBlock(ctx, channel, package);
  ScrambleDownloadPackage(package, key);
  return FinishPacket(ctx.channels, channel, kDownloadBlockSize);
}

}  // namespace quorlin
