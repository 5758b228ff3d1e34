#pragma once
// Memory read-back through the programmer on channel 1: the main flash and
// then the information memory (MSP430) or NONMAIN (MSPM0), the BSL area, or
// an address range shown as a hex dump.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorlin {

struct Context;

inline constexpr uint16_t kReadLengthMin = 16;
inline constexpr uint16_t kReadLengthMax = 1024;

// "Read Chip - 读取芯片", "Read BSL Memory-读BSL", "读指定地址数据".
void ReadChipmemory1Click(Context& ctx);
void ReadBSLMemory1Click(Context& ctx);
void ReadAdresDataClick(Context& ctx);
// The read-address command's steps after its dialog: the checks it makes
// before asking (false, with their message, when one fails), then the read of
// length bytes (16 to 1024) at address rounded down to 16.
bool ReadAddressReady(Context& ctx);
void ReadAddressRange(Context& ctx, uint32_t address, int length);

void StartReadMain(Context& ctx, int channel);
void StartReadInfo(Context& ctx, int channel);
void StartReadBsl(Context& ctx, int channel);
// Sends the read of ReadLength bytes at ReadAddress.
void StartReadAddress(Context& ctx, int channel);

// The data bytes a reply actually holds: none for a status reply (length 2
// or less), else its stated payload cut to what arrived before the check.
std::span<const uint8_t> ReplyData(std::span<const uint8_t> packet);

// The dump lines of a read at address: length / 16 lines (16 when length is
// below 16), each "0x%08X : " and its bytes, never more bytes than data holds.
std::vector<std::string> ReadAddressDumpLines(uint32_t address, uint16_t length,
                                              std::span<const uint8_t> data);

}  // namespace quorlin
