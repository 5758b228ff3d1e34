#pragma once
// The MSPM0 NONMAIN configuration: chip defaults, the read-protection request
// and the CRC32 fields of the boot (BCR) and bootstrap loader configuration
// blocks, which are checked and repaired whenever the NONMAIN view is rebuilt
// so that an image sent to a chip always carries valid CRCs.

#include <cstdint>
#include <span>
#include <string>

#include "image/images.h"
#include "image/lock_facts.h"

namespace quorlin {

struct ChipMap;

// Chip groups whose NONMAIN layouts differ.
enum class NonmainGroup { L, C, G, Other };

// By name: L for "MSPM0L122…"/"MSPM0L222…", C for "MSPM0C…", G for "MSPM0G…".
NonmainGroup NonmainGroupOfName(const std::string& chipName);

inline constexpr uint32_t kSwdPolicyWordOffset = 4;  // 0xAABB: debug access enabled
inline constexpr uint16_t kSwdAccessEnabled = 0xAABB;
inline constexpr uint8_t kSwdAccessEnabledLow = kSwdAccessEnabled & 0xFF;  // 0xBB, at the lower offset
inline constexpr uint8_t kSwdAccessEnabledHigh = kSwdAccessEnabled >> 8;   // 0xAA
// The byte of both halves of the SWD policy word that asks for read protection.
inline constexpr uint8_t kSwdReadProtectByte = 0xFF;
inline constexpr uint32_t kSecondPolicyWordOffset = 6;
inline constexpr uint32_t kBcrCrcFieldOffset = 0x5C;        // groups C, G and other
inline constexpr uint32_t kBcrCrcFieldOffsetGroupL = 0xB4;  // group L: a longer BCR block
inline constexpr uint32_t kBslCfgFirst = 0x100;
inline constexpr uint32_t kBslCfgCrcFieldOffset = 0x154;

// Where the chosen chip keeps its BCR CRC: group L (ChipVariant bit 7) at 0xB4,
// every other chip at 0x5C. The BCR block is every byte before the field.
uint32_t BcrCrcFieldOffset(const ChipMap& state);

// The last NONMAIN offset of the device (InfoFlashEnd - InfoFlashStart), kept
// inside NonmainImage whatever a project file put into the bounds.
uint32_t NonmainLastOffset(const ChipMap& state);

// Fills all of NonmainImage with 0xFF and writes the defaults of the chip's
// group. The default CRC fields need not match: the next ShowNonmainView repairs them.
void NonmainDefaults(Images& images, const std::string& chipName);

// Stores the CRC32 of the BCR and BSL configuration blocks of a whole NONMAIN
// image (kNonmainImageSize bytes) in their fields, silently: for an image that
// is changed on its way to one chip, such as by its serial number.
void SealNonmainCrcs(const ChipMap& state, std::span<uint8_t> image);

// The CRC32 of the block [first, crcField) of a NONMAIN image.
uint32_t BlockCrc(std::span<const uint8_t> image, uint32_t first, uint32_t crcField);

// Bytes 4 to 7: the SWD policy word 0xFFFF for a read-protect request, else
// 0xAABB; the second policy word 0xAABB.
void PutReadProtectionRequest(std::span<uint8_t> nonmain, bool readProtect);

}  // namespace quorlin
