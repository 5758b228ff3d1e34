#pragma once
// The PC's command set: each builder writes the whole header and payload of
// one command into the channel's PacketBuf and sends it with SendPacket. Every
// builder returns whether the port accepted the frame; a packet that cannot
// be built whole (no such channel, data outside its image, a driver section
// that is missing or would not fit) is refused and nothing is sent. The steps
// of a chain hand that result on, and a chain whose packet never went out
// ends at once.

#include <cstddef>
#include <cstdint>
#include <span>

#include "state/channel.h"
#include "wire/protocol.h"

namespace quorlin {

struct AppState;
struct Context;
struct Images;
class RandomSource;

// The ChipCommand selectors whose payload is the operation payload.
enum class ChipOperation : uint16_t {
  Erase = kSelectorErase,
  BlankCheck = kSelectorBlankCheck,
  Verify = kSelectorVerify,
  WriteLockBits = kSelectorWriteLockBits,
  ReadConfig = kSelectorReadConfig,  // Info (MSP430) or NONMAIN (MSPM0) read-back
};

// The fixed identity request C0 A3 A5 35 C0 FF FF FF, written straight to the
// channel's port (no header, no check).
[[nodiscard]] bool IdentifyRequest(ChannelTable& channels, int channel);

// The fixed reset packet 8A 'R' 'E' 'S' 'T' A8, length 2, payload 00 00.
[[nodiscard]] bool ResetProgrammer(ChannelTable& channels, int channel);

// The fixed end of a firmware upgrade: BD 00 'R' 'S' 00 00, length 2, 00 00.
[[nodiscard]] bool FirmwareFinish(ChannelTable& channels, int channel);

// One 4128-byte firmware block: the 2048 bytes of firmwareImage at
// (blockNumber x 2048) mod 65536 masked with a fresh random key, then a random
// pad. Refused when firmwareImage does not hold those bytes.
[[nodiscard]] bool FirmwareBlock(ChannelTable& channels, int channel, RandomSource& random,
                                 uint16_t blockNumber, std::span<const uint8_t> firmwareImage);

// 4096 MainImage bytes from MainFlashStart (rounded down to 16) + 1 KB x blockIndex.
[[nodiscard]] bool DownloadMainBlock(ChannelTable& channels, int channel, const AppState& state,
                                     const Images& images, uint16_t blockIndex);
// Info and BSL form: 2048 bytes from InfoFlashStart (rounded down to 16), then
// the 2048 bytes at 0x1000..0x17FF.
[[nodiscard]] bool DownloadDataBlock(ChannelTable& channels, int channel, const AppState& state,
                                     const Images& images);
// Data-flash form: 4096 DataFlashImage bytes from 1 KB x blockIndex.
[[nodiscard]] bool DownloadDataBlock(ChannelTable& channels, int channel, const AppState& state,
                                     const Images& images, uint16_t blockIndex);
// The first 2048 bytes of DriverImage, DriverFileSize in the parameter word.
[[nodiscard]] bool DownloadDriver(ChannelTable& channels, int channel, const AppState& state,
                                  const Images& images);

// ParamBlock, the vectors and, when the chip uses the flash driver, the
// driver section of the channel's StepState.
[[nodiscard]] bool ChipCommand(Context& ctx, int channel, ChipOperation operation);
[[nodiscard]] bool ReadMainBlock(Context& ctx, int channel, uint16_t blockIndex);
[[nodiscard]] bool ReadBslBlock(Context& ctx, int channel, uint16_t blockIndex);

// ParamBlock and the image block from MainFlashStart; with the flash driver
// also 32 zero bytes and the driver section of the channel's StepState.
[[nodiscard]] bool ProgramMainBlock(Context& ctx, int channel, uint16_t blockIndex);
// The image block from address 0x1000.
[[nodiscard]] bool ProgramBslBlock(ChannelTable& channels, int channel, const AppState& state,
                                   const Images& images, uint16_t blockIndex);
// Selector 0x35, Info form: the 4096 image bytes of the information memory,
// from InfoFlashStart (rounded down to 16).
[[nodiscard]] bool ProgramInfoBlock(ChannelTable& channels, int channel, const AppState& state,
                                    const Images& images);
// Selector 0x35, NONMAIN form: ParamBlock, the first 1024 NonmainImage bytes,
// 32 zero bytes and the driver's NONMAIN section.
[[nodiscard]] bool WriteNonmain(Context& ctx, int channel);
// Selector 0x79: ParamBlock with the address in bytes 48-51 and the length in 52-53.
[[nodiscard]] bool ReadAtAddress(ChannelTable& channels, int channel, const AppState& state,
                                 RandomSource& random, uint32_t address, uint16_t length);

}  // namespace quorlin
