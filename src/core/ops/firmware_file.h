#pragma once
// The programmers' own firmware file: its layout, the loader that unscrambles
// and checks it into FirmwareImage, and the writer that the firmware tool and
// the tests use to make one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/images.h"

namespace quorlin {

struct Context;

// Each non-zero tag byte is stored XORed with this mask (a zero byte stays
// zero). It differs from every tag letter, so no letter is stored as zero.
inline constexpr uint8_t kFirmwareTagMask = 0xA5;
inline constexpr char kFirmwareTag[] = "FenFmWr";
inline constexpr size_t kFirmwareTagSize = 7;

inline constexpr uint16_t kFirmwareStart = 4096;  // FwStart

// File offsets.
inline constexpr size_t kFirmwareMaskWordOffset = 15;  // W0
inline constexpr size_t kFirmwareEndOffset = 17;       // FwEnd XOR W0
inline constexpr size_t kFirmwareSpare1Offset = 19;    // not interpreted
inline constexpr size_t kFirmwareSpare2Offset = 21;    // not interpreted
inline constexpr size_t kFirmwareBodyLengthOffset = 23;
inline constexpr size_t kFirmwareKeyOffset = 25;
inline constexpr size_t kFirmwareKeySize = 3290;
inline constexpr size_t kFirmwareBodyOffset = kFirmwareKeyOffset + kFirmwareKeySize;  // 3315
inline constexpr size_t kFirmwareTrailerSize = 876;
inline constexpr size_t kFirmwareSumSize = 4;
// Header, key, trailer and sum around the body.
inline constexpr size_t kFirmwareFileOverhead = kFirmwareBodyOffset + kFirmwareTrailerSize + kFirmwareSumSize;
// The longest body that still lets the whole file fit the 64 KB buffer.
inline constexpr size_t kMaxFirmwareBodyLength = (kFirmwareImageSize - kFirmwareFileOverhead) / 16 * 16;

inline constexpr const char* kFirmwareFileName = "QuorlinX.FWR";

// ProgramDir followed by the message that the firmware file was not found.
std::string FirmwareNotFoundText(const Context& ctx);

// The key the body is unscrambled with: the stored key area, then zeros.
using FirmwareKey = std::array<uint8_t, 4096>;

// Reads path into FirmwareImage, unscrambles the body to offset 0 and checks
// tag, lengths and sum. Sets FwStart, FwEnd and FirmwareFileOk; a file that
// fails any check leaves FirmwareFileOk clear and says why in the panel.
void LoadFirmwareFile(Context& ctx, const std::string& path);

// The number of blocks an upgrade sends: (FwEnd - FwStart) / 1024 + 1.
uint16_t FirmwareBlockCount(uint16_t fwStart, uint16_t fwEnd);

// Everything that goes into a firmware file besides the firmware itself.
struct FirmwareFileParts {
  uint16_t MaskWord = 0;                                // W0
  std::array<uint8_t, 8> Unread{};                      // bytes 7-14
  std::array<uint8_t, kFirmwareKeySize> Key{};          // the key area
  std::array<uint8_t, kFirmwareTrailerSize> Trailer{};  // not interpreted
};

// A firmware file that the loader accepts and that unscrambles to `image`
// (padded with 0xFF to whole 16-byte rows), announcing fwEnd. Nothing when
// the image is longer than kMaxFirmwareBodyLength or fwEnd is below FwStart.
std::optional<std::vector<uint8_t>> BuildFirmwareFile(std::span<const uint8_t> image, uint16_t fwEnd,
                                                      const FirmwareFileParts& parts);

}  // namespace quorlin
