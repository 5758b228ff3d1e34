#pragma once
// The target chip in a simulated programmer's socket: its memories (indexed
// the way the PC's images are: main flash, MSP430 information and BSL areas by
// address, MSPM0 NONMAIN and data flash on their own) and its protection.
// Flash programming only clears bits, as real flash does, so writing over
// unerased memory shows up as a program error.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image/images.h"
#include "param_fields.h"

namespace quorlin::sim {

// A chip of the built-in chip table, with the memory map the PC computes for it.
struct ChipType {
  std::string Name;
  ParamFields Map;
};

// The chip table entry called name, or nothing when there is none.
std::optional<ChipType> FindChipType(const std::string& name);

enum class Protection {
  None,
  ReadProtected,  // MSPM0 whose NONMAIN disables debug access: only DSSM commands reach it
  FuseBlown,      // MSP430 whose JTAG fuse is blown: nothing reaches it any more
};

class SimChip {
 public:
  SimChip();

  // Puts chips of this type in the socket (nothing: any chip the PC names).
  void SetType(std::optional<ChipType> type);
  const std::optional<ChipType>& Type() const { return type_; }
  // A fresh chip in the socket: erased, NONMAIN at the factory defaults, unprotected.
  void InsertBlank();

  std::span<uint8_t> Main() { return memory_->MainImage; }
  std::span<uint8_t> Nonmain() { return memory_->NonmainImage; }
  std::span<uint8_t> DataFlash() { return memory_->DataFlashImage; }
  std::span<const uint8_t> Main() const { return memory_->MainImage; }
  std::span<const uint8_t> Nonmain() const { return memory_->NonmainImage; }
  std::span<const uint8_t> DataFlash() const { return memory_->DataFlashImage; }

  Protection GetProtection() const { return protection_; }
  void SetProtection(Protection protection) { protection_ = protection; }

  // Erases main flash, and the information, BSL or data flash areas that the
  // block's erase fields name.
  void Erase(const ParamFields& p);
  // Whether everything Erase would clear reads 0xFF.
  bool IsBlank(const ParamFields& p) const;
  // Programs bytes at main-memory index `at`, keeping only the part inside
  // [first, last]; false when the flash does not read back what was written.
  bool ProgramMain(uint32_t at, std::span<const uint8_t> bytes, uint32_t first, uint32_t last);
  // NONMAIN is erased and rewritten as a whole; a disabled debug policy word
  // protects the chip from then on.
  void WriteNonmain(std::span<const uint8_t> bytes);
  // DSSM: mass erase clears main and data flash; factory reset also restores
  // NONMAIN. Either lifts the read protection.
  void MassErase();
  void FactoryReset();

 private:
  void FillNonmainDefaults();

  std::unique_ptr<Images> memory_;
  std::optional<ChipType> type_;
  Protection protection_ = Protection::None;
};

// Clips [first, last] to a buffer of size bytes; nothing when no byte remains.
std::optional<std::pair<uint32_t, uint32_t>> ClipRange(uint32_t first, uint32_t last, size_t size);

}  // namespace quorlin::sim
