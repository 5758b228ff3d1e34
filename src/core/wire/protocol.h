#pragma once
// The programmer protocol's numbers, each named once: command and reply codes,
// ChipCommand selectors, status codes, header fields, the ParamBlock and the
// download block field by field, the flag bits of the settings they carry and
// the family codes the rules test. The core and the simulated programmer both
// read them from here. Multi-byte fields are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>

#include "wire/byte_fields.h"

namespace quorlin {

// Packet header, shared by commands and replies: code, parameter word, tag,
// family code, chip variant, payload length; the payload follows and the
// Crc16 closes the packet.
namespace header {
inline constexpr size_t kCode = 0;
inline constexpr size_t kParameter = 1;  // 2 bytes
inline constexpr size_t kTag = 3;
inline constexpr size_t kFamilyCode = 4;
inline constexpr size_t kChipVariant = 5;
inline constexpr size_t kLength = 6;  // 2 bytes
inline constexpr size_t kPayload = 8;
}  // namespace header

inline constexpr size_t kPacketHeaderSize = header::kPayload;
inline constexpr size_t kPacketCheckSize = 2;
inline constexpr uint8_t kPacketTagValue = 13;
// A reply with at most this many payload bytes carries a status byte at
// header::kPayload; a longer one carries data.
inline constexpr size_t kStatusReplyMaxLength = 2;

// Command codes.
inline constexpr uint8_t kCmdDownloadPackage = 0x53;
inline constexpr uint8_t kCmdDownloadMainBlock = 0x55;
inline constexpr uint8_t kCmdDownloadDataBlock = 0x5A;
inline constexpr uint8_t kCmdDownloadDriver = 0x5F;
inline constexpr uint8_t kCmdResetProgrammer = 0x8A;
inline constexpr uint8_t kCmdChipCommand = 0x93;
inline constexpr uint8_t kCmdProgramMainBlock = 0x95;
inline constexpr uint8_t kCmdProgramBslBlock = 0x9A;
inline constexpr uint8_t kCmdReadMainBlock = 0x9B;
inline constexpr uint8_t kCmdReadBslBlock = 0x9E;
inline constexpr uint8_t kCmdFirmwareBlock = 0xB7;
inline constexpr uint8_t kCmdFirmwareFinish = 0xBD;

// ChipCommand selectors (the parameter word of kCmdChipCommand).
inline constexpr uint16_t kSelectorErase = 0x0003;
inline constexpr uint16_t kSelectorBlankCheck = 0x0005;
inline constexpr uint16_t kSelectorVerify = 0x0007;
inline constexpr uint16_t kSelectorWriteLockBits = 0x0023;
inline constexpr uint16_t kSelectorReadConfig = 0x0033;   // Info (MSP430) or NONMAIN (MSPM0) read-back
inline constexpr uint16_t kSelectorWriteConfig = 0x0035;  // Info data (MSP430) or NONMAIN (MSPM0)
inline constexpr uint16_t kSelectorReadAddress = 0x0079;
inline constexpr uint16_t kSelectorDssmMassErase = 0x009A;
inline constexpr uint16_t kSelectorDssmFactoryReset = 0x009C;

// The identity exchange: a fixed raw frame out (no header, no check), and a
// reply that starts with the signature and carries the model text.
inline constexpr std::array<uint8_t, 8> kIdentifyFrame = {0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF};
// The request as the receiving side cuts it out: both delimiters, no padding.
inline constexpr size_t kIdentifyRawFrameSize = 5;
inline constexpr std::array<uint8_t, 3> kIdentitySignature = {0xA3, 0xA5, 0x35};
inline constexpr size_t kIdentityTextOffset = 28;

// The fixed packets (header and payload, without the check).
inline constexpr std::array<uint8_t, 10> kResetPacket = {
    kCmdResetProgrammer, 'R', 'E', 'S', 'T', 0xA8, 0x02, 0x00, 0x00, 0x00};
inline constexpr std::array<uint8_t, 10> kFirmwareFinishPacket = {
    kCmdFirmwareFinish, 0x00, 'R', 'S', 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};

// The progress report a programmer sends while it works on its own: 8 bytes
// that add up to 0 modulo 256; CheckPacket does not apply to it.
inline constexpr uint8_t kReplyProgress = 0xFD;
namespace progress_report {
inline constexpr size_t kPhase = 1;
inline constexpr size_t kResult = 2;
inline constexpr size_t kProgress = 3;  // 2 bytes
inline constexpr size_t kTotal = 5;     // 2 bytes
inline constexpr size_t kCheck = 7;
inline constexpr size_t kSize = 8;
inline constexpr uint8_t kPhaseInit = 0x10;
inline constexpr uint8_t kPhaseBlankCheck = 0x20;
inline constexpr uint8_t kPhaseErase = 0x30;
inline constexpr uint8_t kPhaseProgramMain = 0x40;
inline constexpr uint8_t kPhaseProgramDataFlash = 0x50;
inline constexpr uint8_t kPhaseVerifyMain = 0x70;
inline constexpr uint8_t kPhaseVerifyNonmain = 0x7A;
inline constexpr uint8_t kPhaseVerifyDataFlash = 0x80;
inline constexpr uint8_t kPhaseProgramConfig = 0xA0;
inline constexpr uint8_t kPhaseCompleted = 0xF0;
}  // namespace progress_report

// The programmer's checks in the reply to a verify (packet offsets, 2 bytes each).
namespace verify_reply {
inline constexpr size_t kSum16 = 10;
inline constexpr size_t kCheck16 = 12;       // MSP430
inline constexpr size_t kMspm0Check16 = 14;  // MSPM0 on the first interface
inline constexpr size_t kCrc32High = 10;     // MSPM0 on any other interface
inline constexpr size_t kCrc32Low = 12;
}  // namespace verify_reply

// Status codes: the result byte of a reply, and the three the PC itself produces.
inline constexpr uint8_t kResultOk = 0x00;
inline constexpr uint8_t kResultAcknowledge = 0x06;
inline constexpr uint8_t kStatusNotErased = 0x04;
inline constexpr uint8_t kStatusReadProtected = 0x10;
inline constexpr uint8_t kStatusWriteProtected = 0x13;
inline constexpr uint8_t kStatusNotBlank = 0x15;  // blank check, under the top bit
// Set on a blank-check status when the chip is also protected.
inline constexpr uint8_t kStatusProtectedBit = 0x80;
inline constexpr uint8_t kResultFrameError = 0x20;
inline constexpr uint8_t kResultPacketCheckError = 0x23;
inline constexpr uint8_t kStatusUnknownCommand = 0x25;
inline constexpr uint8_t kStatusFlashError = 0x2C;
inline constexpr uint8_t kStatusProgramVerifyError = 0x31;
inline constexpr uint8_t kResultVerifyMismatch = 0x34;
inline constexpr uint8_t kStatusWrongChip = 0x36;
inline constexpr uint8_t kStatusChipMakerMismatch = 0x38;
inline constexpr uint8_t kStatusTimeout = 0x40;
inline constexpr uint8_t kStatusCommandFailed = 0x45;
inline constexpr uint8_t kStatusProductCodeError = 0x47;
inline constexpr uint8_t kStatusChipNoResponse = 0x4A;
inline constexpr uint8_t kStatusOptionByteError = 0x4F;
inline constexpr uint8_t kStatusFlashSizeMismatch = 0x51;
inline constexpr uint8_t kStatusAddressOutOfRange = 0x55;
inline constexpr uint8_t kStatusChipTypeMismatch = 0x5F;
inline constexpr uint8_t kStatusInterfaceNoResponse = 0x60;
inline constexpr uint8_t kStatusFuseIntact = 0x63;
inline constexpr uint8_t kStatusFuseBlown = 0x65;
inline constexpr uint8_t kStatusChipNoResponse2 = 0x84;
inline constexpr uint8_t kStatusChipResponseError = 0x87;
inline constexpr uint8_t kStatusUsbError = 0xE0;
// MSPM0 bootloader codes.
inline constexpr uint8_t kStatusBslDetailedError = 0xBA;
inline constexpr uint8_t kStatusBslFirst = 0xC1;  // 0xC1..0xCB, then 0xD1..0xD5
inline constexpr uint8_t kStatusBslLast = 0xD5;
// From here on the codes are the MSPM0 table's own; below it an MSPM0 shares
// the device table (but for kStatusBslDetailedError).
inline constexpr uint8_t kStatusMspm0TableFirst = 0xC0;

// Payload layouts.
inline constexpr size_t kParamBlockSize = 96;
inline constexpr size_t kImageBlockSize = 4096;
inline constexpr uint32_t kBlockIndexBytes = 1024;  // the parameter word counts KB from the block's base
inline constexpr uint32_t kVectorStart = 0xFFE0;    // MainImage 0xFFE0..0xFFFF, the MSP430 vectors
inline constexpr size_t kVectorBytes = 32;
inline constexpr uint32_t kBslImageBase = 0x1000;
inline constexpr size_t kInfoBslHalf = 2048;              // DownloadDataBlock, Info/BSL form: two halves
inline constexpr size_t kOperationPayloadSize = 128;      // ParamBlock and vectors
inline constexpr size_t kProgramMainPayloadSize = 4192;   // ParamBlock and one image block
inline constexpr size_t kProgramMainDriverOffset = 4224;  // driver section behind 32 unwritten bytes
inline constexpr size_t kNonmainWriteDataSize = 1024;
inline constexpr size_t kNonmainWriteDriverOffset = 1152;
inline constexpr size_t kDriverDownloadSize = 2048;
inline constexpr size_t kFirmwareDataSize = 2048;
inline constexpr size_t kFirmwarePayloadSize = 4128;
inline constexpr uint16_t kFirmwareKeyLimit = 65525;   // firmware block keys 0 to 0xFFF4
inline constexpr uint16_t kDownloadKeyLimit = 0xFFFF;  // download package keys 0 to 0xFFFE
inline constexpr size_t kDssmStepTableSize = 192;
inline constexpr size_t kDssmPayloadSize = 352;  // ParamBlock, step table, 64 zero bytes

// InfoSegCount counts information (MSP430) or NONMAIN (MSPM0) segments of this size.
inline constexpr uint32_t kInfoSegmentSize = 128;

// ParamBlock, field by field (offsets into the 96 bytes). The delays and the
// SBW clock are counted in steps of the operator's controls: the conversions
// turn a control's value into a field's value and back.
namespace param_block {
inline constexpr Conversion kChipDelayMs{30};     // ms per step
inline constexpr Conversion kPowerDelayMs{10};    // ms per step
inline constexpr Conversion kSbwDelaySpin{50, 1};  // 50 per step; the control's 50 is step 0
inline constexpr ByteField kParamByte0{0, 1, "ParamByte0"};
inline constexpr ByteField kChipFlags{1, 1, "ChipFlags"};
inline constexpr ByteField kInfoSegCount{2, 1, "InfoSegCount"};
inline constexpr ByteField kTag{3, 1, "Tag"};
inline constexpr ByteField kFamilyCode{4, 1, "FamilyCode"};
inline constexpr ByteField kChipVariant{5, 1, "ChipVariant"};
inline constexpr ByteField kRandomByte{6, 1, "RandomByte"};
inline constexpr ByteField kAutoDetect{7, 1, "AutoDetect"};
inline constexpr ByteField kRandomLow{10, 1, "RandomLow"};
inline constexpr ByteField kRandomHigh{11, 1, "RandomHigh"};
inline constexpr ByteField kChipInDelay{12, 1, "ChipInDelay", kChipDelayMs};
inline constexpr ByteField kChipOutDelay{13, 1, "ChipOutDelay", kChipDelayMs};
inline constexpr ByteField kOptFlags{14, 1, "OptFlags"};
inline constexpr ByteField kM0SubFamily{15, 1, "M0SubFamily"};
inline constexpr ByteField kFlashSizeKB{16, 2, "FlashSizeKB"};
inline constexpr ByteField kInfoFlashSize{18, 2, "InfoFlashSize"};
inline constexpr ByteField kParamWord20{20, 2, "ParamWord20"};
inline constexpr ByteField kParamWord22{22, 2, "ParamWord22"};
inline constexpr ByteField kMainFlashStart{24, 4, "MainFlashStart"};
inline constexpr ByteField kInfoFlashStart{28, 4, "InfoFlashStart"};
inline constexpr ByteField kIfaceFlags{32, 1, "IfaceFlags"};
inline constexpr ByteField kFuseMode{33, 1, "FuseMode"};
inline constexpr ByteField kEraseAreas{34, 1, "EraseAreas"};
inline constexpr ByteField kFamilyFlags{35, 1, "FamilyFlags"};
inline constexpr ByteField kEraseCtlWord{36, 2, "EraseCtlWord"};
inline constexpr ByteField kBslFlashStart{38, 2, "BslFlashStart"};
inline constexpr ByteField kBslFlashEnd{40, 2, "BslFlashEnd"};
inline constexpr ByteField kMainFlashEnd{42, 4, "MainFlashEnd"};
inline constexpr ByteField kPowerOnDelay{46, 1, "PowerOnDelay", kPowerDelayMs};
inline constexpr ByteField kPowerOffDelay{47, 1, "PowerOffDelay", kPowerDelayMs};
inline constexpr ByteField kMainCrc16{48, 2, "MainCrc16"};
inline constexpr ByteField kMainAcc16{50, 2, "MainAcc16"};
inline constexpr ByteField kInfoCrc16{52, 2, "InfoCrc16"};
inline constexpr ByteField kInfoAcc16{54, 2, "InfoAcc16"};
inline constexpr ByteField kBslCrc16{56, 2, "BslCrc16"};
inline constexpr ByteField kBslAcc16{58, 2, "BslAcc16"};
inline constexpr ByteField kTckSpeed{60, 2, "TckSpeed"};
inline constexpr ByteField kSbwDelay{62, 2, "SbwDelay", kSbwDelaySpin};
inline constexpr ByteField kImageCrc32{64, 4, "ImageCrc32"};
inline constexpr ByteField kBlankCrc32{68, 4, "BlankCrc32"};
inline constexpr ByteField kNonmainCrc16{72, 2, "NonmainCrc16"};
inline constexpr ByteField kNonmainAcc16{74, 2, "NonmainAcc16"};
// The read-at-address command overwrites bytes 48 to 53 with these.
inline constexpr ByteField kReadAddress{48, 4, "ReadAddress"};
inline constexpr ByteField kReadLength{52, 2, "ReadLength"};
}  // namespace param_block

// The download block a programmer keeps for standalone work.
namespace download_block {
inline constexpr size_t kSize = 2048;
inline constexpr std::array<uint8_t, 4> kSignature = {'Z', 'W', 'L', 'P'};
inline constexpr size_t kParamBlock = 4;
inline constexpr size_t kSnMode = 100;
inline constexpr size_t kSnLength = 101;
inline constexpr size_t kSnStep = 102;     // 2 bytes: the step between two numbers of one programmer
inline constexpr size_t kSnAddress = 104;  // 4 bytes
inline constexpr size_t kSnFirst = 108;    // 4 bytes: this programmer's first number
inline constexpr size_t kSnHigh = 112;     // 4 bytes
inline constexpr size_t kCountLimitOn = 116;
inline constexpr size_t kCountLimit = 118;  // 4 bytes
inline constexpr size_t kComplement = 132;  // complement of bytes 0 to 59
inline constexpr size_t kComplementSize = 60;
inline constexpr size_t kShownChecksumLow = 192;
inline constexpr size_t kShownChecksumHigh = 194;
inline constexpr size_t kVectors = 196;  // 32 bytes
inline constexpr size_t kChipName = 240;
inline constexpr size_t kChipNameSize = 16;
inline constexpr size_t kObjFileName = 256;
inline constexpr size_t kObjFileNameSize = 48;
inline constexpr size_t kRandom = 304;
inline constexpr size_t kRandomSize = 204;
inline constexpr size_t kCheck = 508;  // Crc16 over bytes 0..507
inline constexpr size_t kSum = 510;    // low 16 bits of AccSum over bytes 0..509
inline constexpr size_t kHalf = 512;   // bytes 512..1023 repeat 0..511
inline constexpr size_t kNonmain = 1024;
inline constexpr size_t kNonmainSize = 1024;
}  // namespace download_block

// The two mask constants of the download package scrambling, shared with the
// programmer firmware.
inline constexpr uint8_t kPackageMaskK0 = 0x2D;
inline constexpr uint8_t kPackageMaskK1 = 0x71;
inline constexpr uint8_t kPackageMaskTopBit = 0x80;  // set in both masks

// Flag bits and values of the settings the ParamBlock carries.
// IfaceFlags: the interface in the low bits, then options.
inline constexpr uint8_t kIfaceMask = 0x07;  // the interface bits
inline constexpr uint8_t kIfaceJtag = 0x00;
inline constexpr uint8_t kIfaceSbw = 0x03;
inline constexpr uint8_t kIfaceBsl = 0x05;
inline constexpr uint8_t kIfaceBslOnly = 0x08;
inline constexpr uint8_t kIfaceSnBigEndian = 0x10;
inline constexpr uint8_t kIfaceMspm0Jtag = 0x20;
inline constexpr uint8_t kIfaceLowVoltage = 0x80;  // 1.8 V
// FamilyFlags.
inline constexpr uint8_t kFamilyLargeFlash = 0x01;  // more than 64 KB
inline constexpr uint8_t kFamilyProtectedInfo = 0x0C;  // the protected information segment may change
// The protected information segment: the top bytes of the information memory
// of the families from kFamilyF2 on.
inline constexpr uint32_t kProtectedInfoSize = 64;
inline constexpr uint8_t kFamilyFourInfoOrNewer = 0x10;
inline constexpr uint8_t kFamilySbw = 0x40;
inline constexpr uint8_t kFamilyNonmainEnable = 0x60;
// OptFlags.
inline constexpr uint8_t kOptShowChecksum32 = 0x20;
inline constexpr uint8_t kOptBlankIsError = 0x80;
// EraseCtlWord.
inline constexpr uint16_t kEraseCtlDefault = 0xA504;
inline constexpr uint16_t kEraseCtlMain = 0x0004;
inline constexpr uint16_t kEraseCtlMainAndInfo = 0x0006;
inline constexpr uint16_t kEraseCtlF461 = 0x0008;  // family kFamilyF461 alone
// EraseAreas.
inline constexpr uint8_t kEraseAreasAll = 0x0F;
inline constexpr uint8_t kEraseAreasBsl = 0x30;
// SnMode.
inline constexpr uint8_t kSnModeOn = 0x03;
inline constexpr uint8_t kSnModeInInfo = 0x04;
inline constexpr uint8_t kSnLengthShort = 4;
inline constexpr uint8_t kSnLengthLong = 8;
// The byte that switches an option on: AutoDetect, FuseMode, CountLimitOn.
inline constexpr uint8_t kOptionOn = 0x0F;
// ChipFlags: the low nibble comes with the chip; this bit moves main flash up
// by MainStartOffset x 256.
inline constexpr uint8_t kChipFlagsTable = 0x0F;
inline constexpr uint8_t kChipFlagMainOffset = 0x10;
// ChipVariant: the top bit marks MSPM0L122x/L222x parts.
inline constexpr uint8_t kVariantMspm0L122 = 0x80;

// Family codes (the chip table gives each series its code; ranges are inclusive).
inline constexpr uint8_t kFamilyF1 = 0x00;
inline constexpr uint8_t kFamilyF1Last = 0x0F;
inline constexpr uint8_t kFamilyF2 = 0x10;
inline constexpr uint8_t kFamilyI2 = 0x20;
inline constexpr uint8_t kFamilyF4 = 0x30;
inline constexpr uint8_t kFamilyFe4 = 0x40;
inline constexpr uint8_t kFamilyF461 = 0x50;
inline constexpr uint8_t kFamilyF471 = 0x60;
inline constexpr uint8_t kFamilyF4Last = 0x7F;  // 0x30..0x7F: the F4 generation
inline constexpr uint8_t kFamilyF5 = 0x80;      // 0x80..0x8F
inline constexpr uint8_t kFamilyF5Last = 0x8F;
inline constexpr uint8_t kFamilyF6 = 0x90;  // 0x90..0x9F
inline constexpr uint8_t kFamilyF6Last = 0x9F;
inline constexpr uint8_t kFamilyFr2 = 0xA0;          // locks with a key in the main image, not a fuse
inline constexpr uint8_t kFamilyFr5 = 0xB0;          // 0xB0..0xBF
inline constexpr uint8_t kFamilyFr5FourInfo = 0xB3;  // from here on: four information segments
inline constexpr uint8_t kFamilyFr5Last = 0xBF;
inline constexpr uint8_t kFamilyFr6 = 0xC0;  // 0xC0..0xCF
inline constexpr uint8_t kFamilyFr6Last = 0xCF;
inline constexpr uint8_t kFamilyMspm0 = 0xE0;  // 0xE0..0xEF
inline constexpr uint8_t kFamilyMspm0Mask = 0xF0;
inline constexpr uint8_t kFamilyDrv91 = 0xFA;
// The key that kFamilyFr2 parts read at 0xFF80..0xFF83.
inline constexpr uint32_t kKeyLockAddress = 0xFF80;
inline constexpr size_t kKeyLockSize = 4;
inline constexpr uint8_t kKeyLockValue = 0x55;

}  // namespace quorlin
