#pragma once
// Standalone work of a simulated programmer: it keeps what a download sends
// (the unscrambled package with its settings, serial numbers and count limit,
// the main image, information/BSL or data flash, the flash driver), and after
// the reset programs chips on its own, one outcome of its list per chip,
// reporting every run with progress reports.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "image/images.h"
#include "param_fields.h"
#include "sim_chip.h"
#include "wire/protocol.h"

namespace quorlin::sim {

// One chip of the outcome list: kResultAcknowledge (good), or the failure code it ends with.
struct Outcome {
  uint8_t Result = kResultAcknowledge;
  bool Good() const { return Result == kResultAcknowledge; }
};

// One chip the programmer ran on its own.
struct StandaloneRun {
  uint8_t Result = kResultAcknowledge;
  bool HasSerial = false;
  uint64_t Serial = 0;  // the number written into the chip (good runs only)
};

// The download block as the device reads it.
struct DownloadSettings {
  ParamFields Params;
  uint8_t SnMode = 0;
  uint8_t SnLength = 4;
  uint16_t SnStride = 0;
  uint32_t SnAddress = 0;
  uint32_t SnFirst = 0;
  uint32_t SnHigh = 0;
  bool CountLimitOn = false;
  int32_t CountLimit = -1;
};

class Standalone {
 public:
  using Progress = std::function<void(uint8_t phase, uint8_t result, uint16_t progress, uint16_t total)>;

  // The download commands; each returns the device status.
  uint8_t TakePackage(std::span<const uint8_t> scrambled, uint16_t key);
  uint8_t TakeMainBlock(uint16_t blockIndex, std::span<const uint8_t> block);
  uint8_t TakeDataBlock(bool mspm0, uint16_t blockIndex, std::span<const uint8_t> block);
  uint8_t TakeDriver(uint16_t fileSize, std::span<const uint8_t> driver);
  // The reset that ends a download: a programmer holding a package starts
  // working on its own.
  void Restart();

  bool HasPackage() const { return hasPackage_; }
  bool Active() const { return active_; }
  const DownloadSettings& Settings() const { return settings_; }
  std::span<const uint8_t> StoredMain() const;
  std::span<const uint8_t> StoredNonmain() const;
  std::span<const uint8_t> StoredDataFlash() const;
  std::span<const uint8_t> StoredDriver() const;
  uint16_t StoredDriverSize() const { return driverSize_; }

  // The chips still to run, in order.
  void SetOutcomes(std::vector<Outcome> outcomes);
  bool HasWork() const;
  // Programs the next chip into `chip` and reports its run; false when there
  // is nothing to do (not standalone, no outcome left, count limit reached).
  bool RunNext(SimChip& chip, const Progress& report);
  const std::vector<StandaloneRun>& Runs() const { return runs_; }

 private:
  uint64_t NextSerial() const;
  // Writes the next serial number at SnAddress (a main-image index); false
  // when it does not fit.
  bool InsertSerial(std::vector<uint8_t>& image) const;

  // Allocated with the programmer, as its flash would be.
  std::unique_ptr<Images> stored_ = std::make_unique<Images>();
  bool hasPackage_ = false;
  std::vector<uint8_t> driver_;
  uint16_t driverSize_ = 0;
  bool hasDataFlash_ = false;
  DownloadSettings settings_;
  bool active_ = false;
  std::vector<Outcome> outcomes_;
  size_t next_ = 0;
  std::vector<StandaloneRun> runs_;
  std::vector<uint8_t> chipImage_;
  int good_ = 0;
};

}  // namespace quorlin::sim
