#pragma once
// The MSPM0 flash driver file: its layout, unscrambling and checks,
// and the descriptor table through which command builders find the piece of
// DriverImage that rides along with each operation's command.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/images.h"
#include "state/step_codes.h"

namespace quorlin {

struct ChipMap;
struct Context;

// Every driver file byte from offset 32 on is stored XORed with this mask, the
// row number and the key; whatever makes driver files must use the same value.
inline constexpr uint8_t DriverMask = 0x6B;

inline constexpr char kDriverMagic[] = "OVFLSDRV";  // bytes 0-7, without the terminator
inline constexpr size_t kDriverMagicSize = 8;
inline constexpr uint32_t kDriverCheckWordOffset = 10;   // Crc16 of the checked data
inline constexpr uint32_t kDriverDataLengthOffset = 12;  // e, the checked data's length
inline constexpr uint32_t kDriverKeyOffset = 16;
inline constexpr size_t kDriverKeySize = 16;
inline constexpr uint32_t kDriverScrambledFrom = 32;
inline constexpr uint32_t kDriverDescriptorTableOffset = 32;
inline constexpr size_t kDriverDescriptorCount = 5;
inline constexpr uint32_t kDriverDataOffset = 64;
inline constexpr size_t kDriverTrailerSize = 40;
// A file is exactly e + 104 bytes: 64 header bytes, the data, a 40-byte trailer.
inline constexpr size_t kDriverFileOverhead = kDriverDataOffset + kDriverTrailerSize;
// Unscrambling works in whole rows of 16 and so runs up to 32 bytes past the
// end of the file; the largest file whose rows all stay inside DriverImage.
inline constexpr size_t kMaxDriverFileSize = kDriverImageSize - 32;
inline constexpr size_t kMaxDriverDataLength = kMaxDriverFileSize - kDriverFileOverhead;

// The descriptor that the NONMAIN write command always takes its piece from.
inline constexpr uint32_t kNonmainWriteDescriptorOffset = 48;

// One entry of the descriptor table: a piece of DriverImage.
struct DriverDescriptor {
  uint16_t Start = 0;
  uint16_t Length = 0;
};

// Unscrambles the rows that cover a file of `size` bytes; the last row may
// reach past the file into the 0xFF fill, never past DriverImage.
void UnscrambleDriverImage(Images& images, size_t size);

// The three checks of an unscrambled file of `size` bytes, magic first.
bool DriverImageConsistent(const Images& images, size_t size);

// The XOR mask of file byte `position` (>= 32) under `key`: DriverMask, the
// row number modulo 256 and the key byte of the column. Scrambling and
// unscrambling are the same operation.
uint8_t DriverScrambleMask(uint32_t position, std::span<const uint8_t, kDriverKeySize> key);

// The descriptor table offset for an operation step code, or nothing for a
// step whose command carries no driver piece.
std::optional<uint32_t> DriverDescriptorOffset(StepCode stepCode);

// The descriptor stored at `descriptorOffset` (32, 36, 40, 44 or 48) of DriverImage.
DriverDescriptor ReadDriverDescriptor(const Images& images, uint32_t descriptorOffset);

// The piece a command copies behind its other payload, checked against
// DriverImage and against `capacity`, the bytes left in the packet buffer at
// the place the piece goes. {0, 0} for a step without a descriptor; nothing
// when the piece would reach outside DriverImage or past `capacity`, in which
// case the command must not be sent.
std::optional<DriverDescriptor> DriverPieceForStep(const Images& images, StepCode stepCode, size_t capacity);
std::optional<DriverDescriptor> DriverPieceAt(const Images& images, uint32_t descriptorOffset,
                                              size_t capacity);

// The bytes of a piece that DriverPieceFor* accepted.
inline std::span<const uint8_t> DriverPieceBytes(const Images& images, DriverDescriptor piece) {
  return std::span<const uint8_t>(images.DriverImage).subspan(piece.Start, piece.Length);
}

// Whether the command of this step carries a driver piece: the operation
// commands when UsesFlashDriver is set, and the MSPM0 NONMAIN write always.
bool StepCarriesDriverPiece(const ChipMap& state, StepCode stepCode);

// The operator's message when an MSPM0 operation needs the driver file and
// none is loaded.
std::string NoDriverText(const Context& ctx);

// The guard for operations: false, with the operator's message, when the step's
// command carries a driver piece but no driver file is loaded or the piece
// lies outside DriverImage. True when the command can be built.
bool DriverPieceAvailable(const Context& ctx, StepCode stepCode, std::string& message);

// A complete driver file around `data`: magic, check word, length, key, the
// five descriptors, zero padding and trailer, scrambled from byte 32 on.
// Nothing when `data` is longer than kMaxDriverDataLength. For tests and the
// demo tool.
[[nodiscard]] std::optional<std::vector<uint8_t>> BuildDriverFile(
    std::span<const uint8_t> data, std::span<const uint8_t, kDriverKeySize> key,
    const std::array<DriverDescriptor, kDriverDescriptorCount>& descriptors);

// Descriptors that cut `dataLength` bytes of driver data (from file offset 64)
// into five consecutive pieces, one per entry. Each piece of the largest data
// is at most 3250 bytes, so it fits behind every command's payload.
std::array<DriverDescriptor, kDriverDescriptorCount> EvenDriverDescriptors(size_t dataLength);

}  // namespace quorlin
