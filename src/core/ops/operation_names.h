#pragma once
// The names of the chip operations: the OP words of quorlin-cli run and the
// Operation of a production record.

namespace quorlin::operation_name {

inline constexpr const char* kBlank = "blank";
inline constexpr const char* kErase = "erase";
inline constexpr const char* kProgram = "program";
inline constexpr const char* kVerify = "verify";
inline constexpr const char* kAuto = "auto";
inline constexpr const char* kFuse = "fuse";
inline constexpr const char* kNonmain = "nonmain";
inline constexpr const char* kDssmErase = "dssm-erase";
inline constexpr const char* kDssmReset = "dssm-reset";
inline constexpr const char* kDownload = "download";
inline constexpr const char* kFirmware = "firmware";
inline constexpr const char* kRead = "read";
inline constexpr const char* kReadBsl = "read-bsl";
// The run word takes its value after the '=': "read-addr=0x1000:16".
inline constexpr const char* kReadAddress = "read-addr";
inline constexpr const char* kReadAddressWord = "read-addr=";
// A chip a programmer programmed on its own after a download.
inline constexpr const char* kStandalone = "standalone";

}  // namespace quorlin::operation_name
