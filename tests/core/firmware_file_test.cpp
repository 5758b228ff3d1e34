/*
 * Exercises the firmware file format end to end: BuildFirmwareFile scrambles an image into a file,
 * LoadFirmwareFile reads one from disk into the context's firmware image and flags, and
 * FirmwareBlockCount sizes an upgrade. A built file begins with a masked tag and header words
 * XORed with a mask word, holds its keyed and padded body from offset 3315, and ends with a
 * trailer and a stored sum. A failed load clears FirmwareFileOk and leaves exactly one panel line
 * naming the reason.
 */
#include "ops/firmware_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "test_context.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Deterministic filler. The (i >> 8) * 3 term shifts the pattern every 256 bytes, so a byte placed
// at a wrong offset rarely matches by chance.
std::vector<uint8_t> Pattern(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed + (i >> 8) * 3) & 0xFF);
  return bytes;
}

// Fixed nonzero parts, so masking and keying visibly change the bytes. Key byte i is i * 11 + 1,
// for example byte 2 is 23.
FirmwareFileParts Parts() {
  FirmwareFileParts parts;
  parts.MaskWord = 0x9C3B;
  for (size_t i = 0; i < parts.Unread.size(); ++i) parts.Unread[i] = static_cast<uint8_t>(0xF0 + i);
  for (size_t i = 0; i < parts.Key.size(); ++i) parts.Key[i] = static_cast<uint8_t>(i * 11 + 1);
  for (size_t i = 0; i < parts.Trailer.size(); ++i) parts.Trailer[i] = static_cast<uint8_t>(i * 5);
  return parts;
}

class FirmwareFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name includes the process id and the test name, so tests running at once do not share a
    // file.
    path = fs::temp_directory_path() / ("quorlin-fw-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove(path); }

  void Write(const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // On a refused build the expectation fails but an empty vector comes back, so the caller keeps
  // running.
  std::vector<uint8_t> Built(const std::vector<uint8_t>& image, uint16_t fwEnd) {
    auto file = BuildFirmwareFile(image, fwEnd, Parts());
    EXPECT_TRUE(file);
    return file ? *file : std::vector<uint8_t>{};
  }
  void Load() { LoadFirmwareFile(t.ctx, path.string()); }

  fs::path path;
  testing::TestContext t;
};

TEST_F(FirmwareFileTest, WrittenFileCarriesMaskedTagHeaderWordsAndKeyedBody) {
  // Long enough that the key index wraps (after 4096 body bytes).
  const auto image = Pattern(5000, 3);
  const auto file = Built(image, 0x1FFF);
  const FirmwareFileParts parts = Parts();
  // 5000 body bytes pad to 5008, sitting between 3315 bytes before the body and 876 + 4 bytes
  // after it.
  ASSERT_EQ(file.size(), 3315 + 5008 + 876 + 4u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(file[i] ^ kFirmwareTagMask, "FenFmWr"[i]) << i;
  // Offset 15 holds the mask word itself, while the end address at 17 and the body length at 23
  // are stored XORed with it.
  EXPECT_EQ(GetLe16(file, 15), parts.MaskWord);
  EXPECT_EQ(GetLe16(file, 17) ^ parts.MaskWord, 0x1FFF);
  EXPECT_EQ(GetLe16(file, 23) ^ parts.MaskWord, 5000);
  // Body byte 4g + j is keyed with K[2n] (even j) or K[2n + 1] (odd j), n = 2g mod 2048.
  auto key = [&](size_t index) { return index < parts.Key.size() ? parts.Key[index] : uint8_t{0}; };
  // Worked indices: g = 1249 gives n = 2498 & 0x7FF = 450, so keys 900 and 901. g = 1024 gives n =
  // 0, the wrap back to keys 0 and 1.
  for (const size_t g : {size_t{0}, size_t{1}, size_t{822}, size_t{1023}, size_t{1024}, size_t{1249}}) {
    const size_t n = (2 * g) & 0x7FF;
    for (size_t j = 0; j < 4; ++j)
      EXPECT_EQ(file[3315 + 4 * g + j] ^ key(2 * n + (j & 1)), image[4 * g + j]) << g << "/" << j;
  }
  // Padding to whole rows is 0xFF before keying.
  EXPECT_EQ(file[3315 + 5000] ^ key(2 * ((2 * 1250) & 0x7FF)), 0xFF);
}

TEST_F(FirmwareFileTest, LoaderUnscramblesTheBodyToOffsetZero) {
  const auto image = Pattern(12000, 9);
  Write(Built(image, 0x1FFF));
  Load();
  EXPECT_EQ(t.ctx.state.FirmwareFileOk, 1);
  // FwStart is not taken from the header words checked above: the loader sets it to 4096, while
  // the body lands at image offset zero.
  EXPECT_EQ(t.ctx.state.FwStart, 4096);
  EXPECT_EQ(t.ctx.state.FwEnd, 0x1FFF);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), t.ctx.images.FirmwareImage.begin()));
  EXPECT_TRUE(t.ctx.panel.Lines().empty());
}

TEST_F(FirmwareFileTest, LargestBodyThatFitsTheBufferIsAccepted) {
  const auto image = Pattern(kMaxFirmwareBodyLength, 1);
  auto file = Built(image, 0xFFFF);
  ASSERT_LE(file.size(), kFirmwareImageSize);
  // The 0x77 fill runs the file up to exactly the buffer size while leaving the sum untouched.
  file.resize(kFirmwareImageSize, 0x77);  // bytes after the sum are not read
  Write(file);
  Load();
  EXPECT_EQ(t.ctx.state.FirmwareFileOk, 1);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), t.ctx.images.FirmwareImage.begin()));
  // One byte more is refused by the builder itself, which then yields an empty result.
  EXPECT_FALSE(BuildFirmwareFile(Pattern(kMaxFirmwareBodyLength + 1, 1), 0xFFFF, Parts()));
}

TEST_F(FirmwareFileTest, DamagedFilesAreRefusedWithTheirReason) {
  const auto good = Built(Pattern(3000, 5), 0x17FF);
  const uint16_t w0 = Parts().MaskWord;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
  };
  // Body length 3100 exceeds the 3000 bytes stored, the end 0x0FFF falls below the 4096 start, and
  // cutting to 1000 bytes leaves the body beyond the file.
  const std::vector<Case> cases = {
      {"tag letter", [](auto& f) { f[3] ^= 0x01; }, "no firmware tag"},
      {"tag byte stored as zero", [](auto& f) { f[0] = 0; }, "no firmware tag"},
      {"trailer byte", [](auto& f) { f[f.size() - 10] ^= 0x40; }, "sum"},
      {"body byte", [](auto& f) { f[3400] += 1; }, "sum"},
      {"stored sum", [](auto& f) { f.back() ^= 0x01; }, "sum"},
      {"longer than the buffer", [](auto& f) { f.resize(kFirmwareImageSize + 1, 0); }, "64 KB"},
      {"body length past the file", [&](auto& f) { PutLe16(f, 23, static_cast<uint16_t>(3100 ^ w0)); },
       "past the end"},
      {"largest body length", [&](auto& f) { PutLe16(f, 23, static_cast<uint16_t>(0xFFFF ^ w0)); },
       "past the end"},
      {"cut inside the key", [](auto& f) { f.resize(1000); }, "past the end"},
      {"cut inside the tag", [](auto& f) { f.resize(5); }, "no firmware tag"},
      {"end below the start", [&](auto& f) { PutLe16(f, 17, static_cast<uint16_t>(0x0FFF ^ w0)); }, "below"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = good;
    c.damage(file);
    Write(file);
    // Preset to 1 so each case shows the failed load clearing the flag.
    t.ctx.state.FirmwareFileOk = 1;
    t.ctx.panel.Clear();
    Load();
    EXPECT_EQ(t.ctx.state.FirmwareFileOk, 0);
    // Exactly one line per refusal, so one damage cannot report two reasons.
    ASSERT_EQ(t.ctx.panel.Lines().size(), 1u);
    EXPECT_NE(t.ctx.panel.Lines()[0].find(c.reason), std::string::npos) << t.ctx.panel.Lines()[0];
  }
  fs::remove(path);
  // A missing file clears the flag too.
  Load();
  EXPECT_EQ(t.ctx.state.FirmwareFileOk, 0);
}

TEST(FirmwareBlocks, CountFollowsTheEndAddress) {
  // Blocks of 1024 bytes from the start, with a partial block counted: 0x2000 - 4096 = 4096 gives
  // 4, 0x1000 alone gives 1, and 0x10000 - 4096 = 61440 gives 60.
  EXPECT_EQ(FirmwareBlockCount(4096, 0x1FFF), 4);
  EXPECT_EQ(FirmwareBlockCount(4096, 0x13FF), 1);
  EXPECT_EQ(FirmwareBlockCount(4096, 0x1000), 1);
  EXPECT_EQ(FirmwareBlockCount(4096, 0xFFFF), 60);
}

}  // namespace
}  // namespace quorlin
