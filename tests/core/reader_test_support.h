#pragma once
// Shared pieces of the object file reader tests: chips, record builders and
// files in a private temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "image/images.h"
#include "state/app_state.h"

namespace quorlin::testing {

// An MSP430 with 60 KiB of main flash and two information segments.
inline void ChooseMsp430(AppState& s) {
  s.IsMSPM0 = 0;
  s.FamilyCode = 0x10;
  s.MainFlashStart = 0x1100;
  s.MainFlashEnd = 0xFFFF;
  s.InfoFlashStart = 0x1000;
  s.InfoFlashEnd = 0x10FF;
}

// An MSPM0 with 128 KiB of main flash and 512 bytes of NONMAIN.
inline void ChooseMspm0(AppState& s) {
  s.IsMSPM0 = 1;
  s.FamilyCode = 0xE0;
  s.MainFlashStart = 0;
  s.MainFlashEnd = 0x1FFFF;
  s.InfoFlashStart = 0x41C00000;
  s.InfoFlashEnd = 0x41C001FF;
  s.InfoSegCount = 4;
}

// A fresh state for one family, and both images erased, as a test case starts.
inline AppState ChosenState(bool mspm0) {
  AppState s;
  if (mspm0) {
    ChooseMspm0(s);
  } else {
    ChooseMsp430(s);
  }
  return s;
}

inline void EraseImages(Images& images) {
  images.MainImage.fill(0xFF);
  images.NonmainImage.fill(0xFF);
}

inline std::string HexPairs(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// An Intel HEX record with a correct checksum.
inline std::string HexRecord(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> body{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address), type};
  body.insert(body.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : body) sum = static_cast<uint8_t>(sum + b);
  body.push_back(static_cast<uint8_t>(-sum));
  return ":" + HexPairs(body);
}

// An S1, S2 or S3 record (by type '1'..'3') with a correct checksum.
inline std::string SRecord(char type, uint32_t address, const std::vector<uint8_t>& data) {
  const int addressBytes = type - '0' + 1;
  std::vector<uint8_t> body{static_cast<uint8_t>(addressBytes + data.size() + 1)};
  for (int i = addressBytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(address >> (8 * i)));
  body.insert(body.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : body) sum = static_cast<uint8_t>(sum + b);
  body.push_back(static_cast<uint8_t>(~sum));
  return std::string("S") + type + HexPairs(body);
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() / ("quorlin-" + std::string(info->test_suite_name()) +
                                                      "-" + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Write(const std::string& name, const std::string& content) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

}  // namespace quorlin::testing
