// Files written by real tools (see tests/data/objfiles/make_objfiles.sh) load
// into exactly the bytes that srec_cat decodes from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "image/checksums.h"
#include "ops/object_file_load.h"
#include "reader_test_support.h"
#include "test_context.h"

namespace quorlin {
namespace {

using namespace quorlin::testing;

// QUORLIN_TEST_DATA_DIR is a compile-time macro. The trailing slash lets a file name be appended
// directly.
const std::string kObjFiles = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/";

// Uses the shell's `command -v`, so this is true only when the shell exits with status 0. The test
// is skipped, not failed, without srec_cat.
bool HaveSrecCat() {
  return std::system("command -v srec_cat >/dev/null 2>&1") == 0;
}

std::string SrecCatFormat(const std::string& name) {
  // Takes the extension from the last dot. For example, "mspm0_objcopy.s19" gives ".s19" and so
  // "-motorola", while ".bin" falls through to raw "-binary".
  const std::string extension = name.substr(name.find_last_of('.'));
  if (extension == ".hex" || extension == ".a43") return "-intel";
  if (extension == ".s19") return "-motorola";
  if (extension == ".txt") return "-ti-txt";
  return "-binary";
}

// What srec_cat decodes from file in [first, first + size), erased bytes 0xFF.
std::vector<uint8_t> SrecCatDecode(const TempFolder& folder, const std::string& file, uint32_t first,
                                   uint32_t size) {
  const std::string out = folder.PathOf("decoded.bin");
  // The crop keeps [first, first + size), and the offset moves it down to address 0. The fill
  // writes 0xFF over 0..size, so the output is exactly size bytes. The end is computed in unsigned
  // long long so first + size does not wrap in 32 bits.
  char range[96];
  std::snprintf(range, sizeof range, " -crop 0x%X 0x%llX -offset -0x%X -fill 0xFF 0 0x%X", first,
                static_cast<unsigned long long>(first) + size, first, size);
  const std::string command =
      "srec_cat '" + file + "' " + SrecCatFormat(file) + range + " -o '" + out + "' -binary 2>/dev/null";
  // This is EXPECT, not ASSERT, so the failure message shows the command. A missing output then
  // shows up as a wrong size at the caller.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out, std::ios::binary);
  // Reads the whole decoded file as bytes. The vector is empty if the file could not be opened.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Name is relative to the objfiles folder. Mspm0 picks the chip family and turns on the NONMAIN
// checks.
struct RealFile {
  const char* Name;
  bool Mspm0;
};

class RealToolFiles : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealToolFiles, LoadLikeSrecCatDecodesThem) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed";
  const RealFile& file = GetParam();
  const std::string path = kObjFiles + file.Name;
  TestContext t;
  TempFolder folder;
  if (file.Mspm0) {
    ChooseMspm0(t.ctx.state);
    // NONMAIN is erased before the load so bytes the file does not cover match srec_cat's 0xFF
    // fill.
    t.ctx.images.NonmainImage.fill(0xFF);
  } else {
    ChooseMsp430(t.ctx.state);
  }
  const ObjectFileLoad load = LoadObjectFileAt(t.ctx, path, kReadPastBadLines);
  ASSERT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_EQ(load.LineErrorCount, 0u);
  // The only boxes an MSPM0 load may show are the NONMAIN CRC repairs.
  for (const auto& box : t.prompter.Boxes())
    EXPECT_TRUE(file.Mspm0 && box.Text.starts_with("NONMAIN ")) << box.Text;

  // Every file keeps below 0x80000; above it the image must stay erased.
  constexpr uint32_t kDecoded = 0x80000;
  const auto main = SrecCatDecode(folder, path, 0, kDecoded);
  ASSERT_EQ(main.size(), kDecoded);
  // MainImage is indexed by address from 0, so it is compared directly with the decode of [0,
  // 0x80000).
  EXPECT_TRUE(std::equal(main.begin(), main.end(), t.ctx.images.MainImage.begin()));
  EXPECT_TRUE(std::all_of(t.ctx.images.MainImage.begin() + kDecoded, t.ctx.images.MainImage.end(),
                          [](uint8_t b) { return b == 0xFF; }));
  if (file.Mspm0) {
    // NONMAIN is decoded from InfoFlashStart, which ChooseMspm0 sets to 0x41C00000.
    auto nonmain = SrecCatDecode(folder, path, t.ctx.state.InfoFlashStart, kNonmainImageSize);
    ASSERT_EQ(nonmain.size(), kNonmainImageSize);
    // After the load the NONMAIN view repairs the BCR and BSL configuration CRC fields.
    for (const auto& [first, field] : {std::pair<uint32_t, uint32_t>{0, 0x5C}, {0x100, 0x154}}) {
      const uint32_t crc = Crc32Ti(nonmain, first, field - 1);
      // Stores the CRC low byte first.
      for (uint32_t i = 0; i < 4; ++i) nonmain[field + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    EXPECT_TRUE(std::equal(nonmain.begin(), nonmain.end(), t.ctx.images.NonmainImage.begin()));
    // A .bin file is expected to leave NonmainInFile at 0, and every other format to set it to 1.
    const bool binary = std::string(file.Name).ends_with(".bin");
    EXPECT_EQ(t.ctx.state.NonmainInFile, binary ? 0 : 1);
  }
}

// Five MSPM0 files and eight MSP430 files, covering each format srec_cat can decode here.
INSTANTIATE_TEST_SUITE_P(ObjFiles, RealToolFiles,
                         ::testing::Values(RealFile{"mspm0_objcopy.hex", true},
                                           RealFile{"mspm0_objcopy.s19", true},
                                           RealFile{"mspm0_srec_cat.s19", true}, RealFile{"mspm0.txt", true},
                                           RealFile{"mspm0.bin", true}, RealFile{"msp430_f1.hex", false},
                                           RealFile{"msp430_f1.a43", false}, RealFile{"msp430_f1.s19", false},
                                           RealFile{"msp430_f1.txt", false}, RealFile{"msp430_x.hex", false},
                                           RealFile{"msp430_x.a43", false}, RealFile{"msp430_x.s19", false},
                                           RealFile{"msp430_x.txt", false}),
                         [](const auto& info) {
                           // Test names may not contain '.', so dots become underscores. For
                           // example, "msp430_f1.a43" becomes "msp430_f1_a43".
                           std::string name = info.param.Name;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace quorlin
