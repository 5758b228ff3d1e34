// The Load File command and the whole-file behaviour of the readers, on files
// written to disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "image/bin_reader.h"
#include "image/checksums.h"
#include "ops/file_commands.h"
#include "image/text_lines.h"
#include "image/titxt_reader.h"
#include "reader_test_support.h"
#include "state/text_format.h"
#include "test_context.h"

namespace quorlin {
namespace {

using namespace quorlin::testing;

// Each test gets a fresh context with an MSP430 chip chosen in SetUp and a temporary folder; Load
// writes the content under the given name there and loads it through the file dialog. s and images
// refer into t and are declared after it, so t is built first.
class LoadFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ChooseMsp430(t.ctx.state); }

  ObjectFileLoad Load(const std::string& name, const std::string& content) {
    return LoadPath(folder.Write(name, content));
  }
  // The answer is queued before the command runs, because LoadObjectFile opens the dialog itself
  // and reads the answer from the prompter.
  ObjectFileLoad LoadPath(const std::string& path) {
    t.prompter.QueueFileAnswer({true, path, 1});
    return LoadObjectFile(t.ctx);
  }
  const std::vector<std::string>& Panel() const { return t.ctx.panel.Lines(); }
  // Counts bytes that differ from the erased value 0xFF.
  size_t CountNotErased(std::span<const uint8_t> bytes) const {
    size_t n = 0;
    for (uint8_t b : bytes) n += b != 0xFF;
    return n;
  }

  TestContext t;
  TempFolder folder;
  AppState& s = t.ctx.state;
  Images& images = t.ctx.images;
};

// Neither call has an answer queued, so both dialogs are cancelled but still recorded: the MSP430
// one opens at filter index 0 and the MSPM0 one at index 1, over the same filter list.
// NonmainInFile, set by hand, is 0 afterwards even though nothing was loaded.
TEST_F(LoadFileTest, DialogDependsOnTheFamily) {
  s.NonmainInFile = 1;
  LoadObjectFile(t.ctx);  // cancelled: no answer queued
  ChooseMspm0(s);
  LoadObjectFile(t.ctx);
  const auto& dialogs = t.prompter.FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].DefaultExt, "*.a43;*.TXT;*,HEX");
  EXPECT_EQ(dialogs[0].FilterIndex, 0);
  EXPECT_EQ(dialogs[1].DefaultExt, "*.Hex;*.S19;*.MOT");
  EXPECT_EQ(dialogs[1].FilterIndex, 1);
  EXPECT_EQ(
      dialogs[0].Filter,
      "All MSP430 Files(*.a43,*.TXT;*.HEX)|*.a43;*.TXT;*.hex|All MSPM0x Files (*.Hex,*.s19,*.mot)|"
      "*.hex;*.S19;*.MOT|All Binary Files (*.Bin)|*.BIN|All Files (*.Hex,,*.MOT,*.Bin,*.a43,*.txt,*.S*)|"
      "*.Hex;*,MOT;*.Bin;*.a43;*.S19;*.TXT|All ELF File(*.Out,*.elf)|*.out;*.elf");
  EXPECT_EQ(s.NonmainInFile, 0);
}

// A cancelled dialog leaves the image, the loaded flag and the panel exactly as they were.
TEST_F(LoadFileTest, CancelChangesNothing) {
  images.MainImage[0xC000] = 0x12;
  s.ImageLoaded = 1;
  EXPECT_EQ(LoadObjectFile(t.ctx).Result, ObjectFileLoad::Outcome::Cancelled);
  EXPECT_EQ(images.MainImage[0xC000], 0x12);
  EXPECT_EQ(s.ImageLoaded, 1);
  EXPECT_TRUE(Panel().empty());
}

// Worked numbers: the file bytes 01 02 00 C0 sum to 0xC3. The image sum runs over 0x1100 to
// 0xFFFF, 0xEF00 bytes, all 0xFF but the four written, so 0xFF * 0xEF00 - 4 * 0xFF + 0xC3; the
// main view shows those 0xEF00 bytes at 16 per row, 0xEF0 rows.
TEST_F(LoadFileTest, HexFileLoadsAndReports) {
  t.ctx.controls.ActiveChipPage = ChipPage::MainMemory;
  images.MainImage[0x2000] = 0x55;  // left over from an earlier file
  images.NonmainImage[0] = 0x55;    // an MSP430 load erases NONMAIN too
  const std::string text =
      Lines({HexRecord(0xC000, 0, {0x01, 0x02}), HexRecord(0xFFFE, 0, {0x00, 0xC0}), ":00000001FF"});
  const auto load = Load("app.a43", text);
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_EQ(images.MainImage[0x2000], 0xFF);
  EXPECT_EQ(images.NonmainImage[0], 0xFF);
  EXPECT_EQ(images.MainImage[0xC001], 0x02);
  EXPECT_EQ(images.MainImage[0xFFFF], 0xC0);
  EXPECT_EQ(s.ImageLoaded, 1);
  EXPECT_EQ(s.FileRangeStart, 0xC000u);
  EXPECT_EQ(s.FileRangeEnd, 0xFFFFu);
  EXPECT_EQ(s.FileAcc32, 0xC3u);
  // FileCrc32 is the zlib CRC-32 of the whole file text, line ends included, not of the image.
  EXPECT_EQ(s.FileCrc32, crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
  EXPECT_EQ(s.ObjFileName, "app.a43");
  EXPECT_EQ(t.ctx.controls.StatusPanels[2], folder.PathOf("app.a43"));
  EXPECT_EQ(s.ImageAcc32, 0xFFu * (0xFFFF - 0x1100 + 1) - 4 * 0xFF + 0xC3);
  EXPECT_EQ(t.ctx.controls.MainViewer.RowCount, (0xFFFF - 0x1100 + 1) / 16);
  EXPECT_EQ(t.ctx.controls.InfoViewer.RowCount, 16);  // the information view, not NONMAIN
  EXPECT_EQ(t.ctx.controls.InfoViewer.Image, ViewImage::Main);
  // A successful load switches the chip page from main memory to the chip tab.
  EXPECT_EQ(t.ctx.controls.ActiveChipPage, ChipPage::TabSheetChip);
  ASSERT_GE(Panel().size(), 5u);
  // The panel lines come in a fixed order: the file line, a blank, then range, CRC32 and ACC32,
  // the last three in the default Chinese.
  EXPECT_EQ(Panel()[0], "> 14:03:22 Load File of \"" + folder.PathOf("app.a43") + "\".");
  EXPECT_EQ(Panel()[1], "");
  EXPECT_EQ(Panel()[2], "> 目标文件首地址空间 = 0x00C000 - 0x00FFFF.");
  EXPECT_EQ(Panel()[3], "> 目标文件 CRC32 AccChkSum = 0x" + std::string(Format("%08X", s.FileCrc32)));
  EXPECT_EQ(Panel()[4], "> 目标文件 ACC32 AccChkSum = 0x000000C3");
  EXPECT_TRUE(t.prompter.Boxes().empty());
}

// On MSPM0 a load does not erase the NONMAIN image: only offset 4, from the S3 record at
// 0x41C00004, changes, and the 0x11 bytes around it stay. The range runs from 0x10 to 0x41C00004
// and ACC32 is 0xAA + 0x01 = 0xAB.
TEST_F(LoadFileTest, EnglishSummaryAndNonmainViewOnMspm0) {
  ChooseMspm0(s);
  s.LangEnglish = 1;
  images.NonmainImage.fill(0x11);  // chip defaults survive a file without NONMAIN data
  Load("m0.S19", Lines({SRecord('3', 0x41C00004, {0xAA}), SRecord('1', 0x0010, {0x01})}));
  EXPECT_EQ(s.NonmainInFile, 1);
  EXPECT_EQ(images.NonmainImage[4], 0xAA);
  EXPECT_EQ(images.NonmainImage[5], 0x11);
  EXPECT_EQ(t.ctx.controls.InfoViewer.RowCount, 32);
  const std::string bcrLine =
      "> NONMAIN BCR Configuration CRC32 = 0x" + Format("%08X", Crc32Ti(images.NonmainImage, 0, 0x5B));
  // The BCR line is searched for anywhere in the panel rather than at a fixed position.
  EXPECT_NE(std::find(Panel().begin(), Panel().end(), bcrLine), Panel().end());
  EXPECT_EQ(Panel()[2], "> Target File Address Range   = 0x000010 - 0x41C00004.");
  EXPECT_EQ(Panel()[4], "> Target File ACC32 AccChkSum = 0x000000AB");
  // A second file without NONMAIN data clears NonmainInFile, yet the NONMAIN byte written by the
  // first file stays.
  Load("second.mot", Lines({SRecord('1', 0x0010, {0x02})}));
  EXPECT_EQ(s.NonmainInFile, 0);
  EXPECT_EQ(images.NonmainImage[4], 0xAA);
}

// A file that puts no byte into the chip would program nothing and still
// report success: it is refused and the earlier image is gone.
TEST_F(LoadFileTest, AFileWithNoDataForTheChipIsRefused) {
  s.LangEnglish = 1;
  const std::string noData = "No data: the file puts no byte into any memory of the chip; nothing loaded!";
  struct Case {
    const char* name;
    std::string text;
    size_t outsideRanges;
  };
  // Every case ends with the earlier image erased and the loaded flag cleared. A binary of 64
  // bytes of 0xFF counts no outside range while 100 bytes of 0x11 from address 0 count one, so
  // erased bytes of a binary are not taken as data; the HEX bytes at 0x200 are data, but outside
  // the chip.
  const std::vector<Case> cases = {
      {"empty.hex", "", 0},
      {"empty.s19", "", 0},
      {"empty.txt", "", 0},
      {"empty.bin", "", 0},
      {"end-record-only.hex", ":00000001FF\r\n", 0},
      {"no-records.txt", "q\r\n", 0},
      {"erased.bin", std::string(64, '\xFF'), 0},
      {"ram-only.hex", Lines({HexRecord(0x0200, 0, {1, 2})}), 1},
      {"below-main.bin", std::string(100, '\x11'), 1},  // a binary starts at address 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before each case so that the erase and the cleared flag can only come from the refusal
    // that follows.
    images.MainImage[0xC000] = 0x12;  // an earlier file
    s.ImageLoaded = 1;
    const auto load = Load(c.name, c.text);
    EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::NoData);
    EXPECT_EQ(load.Error, noData);
    EXPECT_EQ(load.OutsideChip.size(), c.outsideRanges);
    EXPECT_EQ(s.ImageLoaded, 0);
    EXPECT_EQ(CountNotErased(images.MainImage), 0u);
    EXPECT_EQ(s.FileAcc32, 0u);
    EXPECT_EQ(Panel().back(), "> 14:03:22 " + noData);
    EXPECT_EQ(t.prompter.Boxes().back().Text, noData);
  }
}

// Bytes no memory of the chip holds (RAM, or flash of a larger chip) are
// named range by range, and the image is not ready to be programmed.
TEST_F(LoadFileTest, DataOutsideTheChipIsNamed) {
  s.LangEnglish = 1;
  // The four bytes at 0x200 and the one at 0x204 touch, so they merge into one range 0x200 -
  // 0x204; 0xC000 is main flash; the type 4 record with 00 03 sets the base to 0x30000, so 7 and 8
  // form the second range 0x30000 - 0x30001.
  const auto load =
      Load("other-chip.hex",
           Lines({HexRecord(0x0200, 0, {1, 2, 3, 4}), HexRecord(0x0204, 0, {5}), HexRecord(0xC000, 0, {6}),
                  HexRecord(0x0000, 4, {0x00, 0x03}), HexRecord(0x0000, 0, {7, 8}), ":00000001FF"}));
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_EQ(load.OutsideChip, (std::vector<AddressRange>{{0x200, 0x204}, {0x30000, 0x30001}}));
  EXPECT_EQ(load.OutsideRangeCount, 2u);
  EXPECT_TRUE(t.prompter.Boxes().empty());  // no line is bad
  const auto has = [this](const std::string& line) {
    return std::find(Panel().begin(), Panel().end(), line) != Panel().end();
  };
  EXPECT_TRUE(
      has("> 14:03:22 Data ranges of the file outside the chip's memories: 2; the image cannot be "
          "programmed!"));
  EXPECT_TRUE(has("> Data outside the chip's memories: 0x000200 - 0x000204"));
  EXPECT_TRUE(has("> Data outside the chip's memories: 0x030000 - 0x030001"));
  EXPECT_EQ(ImageRefusalText(t.ctx),
            "The object file holds data outside the chip's memories: check the chip and the file!");

  // Information and BSL data belong to the chip; a clean file makes the image ready again.
  EXPECT_EQ(Load("clean.hex",
                 Lines({HexRecord(0x0C00, 0, {1}), HexRecord(0x1000, 0, {2}), HexRecord(0xFFFE, 0, {3})}))
                .OutsideRangeCount,
            0u);
  EXPECT_EQ(ImageRefusalText(t.ctx), "");
}

// Only the first ranges are listed; the count says how many there were.
TEST(ChipCoverage, RangesAreMergedAndBounded) {
  AppState chip = ChosenState(false);
  ChipCoverage coverage;
  CoverBytes(coverage, chip, 0x10FE, 4);       // two information bytes, then main flash
  CoverBytes(coverage, chip, 0xFFFF'FFFE, 4);  // wraps: two outside, then two below BSL
  // Only 0x10FE to 0x1101 fall in the chip; the wrapped bytes at 0 and 1 do not, and the wrap
  // splits the outside bytes into two ranges instead of merging them.
  EXPECT_EQ(coverage.BytesInChip, 4u);
  EXPECT_EQ(coverage.Outside, (std::vector<AddressRange>{{0xFFFFFFFE, 0xFFFFFFFF}, {0, 1}}));
  // Single bytes two apart never touch, so each opens a new range: the list stops at
  // kMaxOutsideRangesKept while the count goes on to 2 * kMaxOutsideRangesKept plus the two ranges
  // above.
  for (uint32_t k = 0; k < 2 * kMaxOutsideRangesKept; ++k) CoverBytes(coverage, chip, 0x100000 + 2 * k, 1);
  EXPECT_EQ(coverage.Outside.size(), kMaxOutsideRangesKept);
  EXPECT_EQ(coverage.OutsideRangeCount, 2 * kMaxOutsideRangesKept + 2);
}

TEST_F(LoadFileTest, HexEndLinesAndLineNumbers) {
  // Short lines are skipped but counted; an end line with a trailing blank is
  // a count-0 record and reading goes on.
  const std::string text = Lines({"", "x", HexRecord(0xC000, 0, {1}), ":00000001FF ", "junk",
                                  HexRecord(0xC001, 0, {2}), ":00FFFF0101", HexRecord(0xC002, 0, {3})});
  const auto load = Load("a.hex", text);
  EXPECT_EQ(images.MainImage[0xC000], 1);
  EXPECT_EQ(images.MainImage[0xC001], 2);
  // The end record :00FFFF0101 stops reading even at a non-zero address, so 3 never reaches
  // 0xC002.
  EXPECT_EQ(images.MainImage[0xC002], 0xFF);
  ASSERT_EQ(load.LineErrors.size(), 1u);
  EXPECT_EQ(load.LineErrors[0].Line, 5u);
  EXPECT_EQ(load.LineErrors[0].Code, 1);
  ASSERT_EQ(t.prompter.Boxes().size(), 1u);
  EXPECT_EQ(t.prompter.Boxes()[0].Text, "Line 5 Data Error : 1.");
  EXPECT_EQ(t.prompter.Boxes()[0].Kind, BoxKind::Error);
  // The box offers OK and Abort; with no answer queued, reading goes on after it.
  EXPECT_EQ(t.prompter.Boxes()[0].Buttons, BoxButtons::OkAbort);
}

TEST_F(LoadFileTest, AbortStopsAtOnceAndTheFileStillCounts) {
  t.prompter.QueueBoxAnswer(BoxAnswer::Ok);
  t.prompter.QueueBoxAnswer(BoxAnswer::Abort);
  const std::string bad = HexRecord(0xC010, 0, {9});
  // The box for the line bad is answered OK; the one for the record with checksum 00 is answered
  // Abort, so reading stops before the last record.
  const auto load = Load("a.hex", Lines({HexRecord(0xC000, 0, {1}), "bad",
                                         bad.substr(0, bad.size() - 2) + "00", HexRecord(0xC020, 0, {2})}));
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_EQ(load.LineErrorCount, 2u);
  EXPECT_EQ(images.MainImage[0xC000], 1);
  EXPECT_EQ(images.MainImage[0xC010], 9);     // stored before the box
  EXPECT_EQ(images.MainImage[0xC020], 0xFF);  // never read
  EXPECT_EQ(s.ImageLoaded, 1);
  // FileAcc32 counts the bytes stored before the abort, 1 + 9 = 10, those of the bad-checksum
  // record included.
  EXPECT_EQ(s.FileAcc32, 10u);
  // Loaded, but not to be programmed until a clean file is loaded.
  EXPECT_EQ(ImageRefusalText(t.ctx), "目标文件有 2 行数据错误，请加载正确的文件后再编程！");
  // The same refusal switches language with LangEnglish alone, without a reload.
  s.LangEnglish = 1;
  EXPECT_EQ(ImageRefusalText(t.ctx),
            "Bad lines in the loaded object file: 2; load a correct file before programming!");
  // A clean file clears the bad-line count that blocked programming.
  Load("clean.hex", HexRecord(0xC000, 0, {1}));
  EXPECT_EQ(ImageRefusalText(t.ctx), "");
}

TEST_F(LoadFileTest, TiTxt) {
  // Worked through: @1100 puts 01 to 05 at 0x1100 to 0x1104 across blanks and lines, the empty
  // line adds nothing, @1000 with a CR LF end puts AA at 0x1000, and q ends reading, so @1200 and
  // 77 are never stored. The sum is 1 + 2 + 3 + 4 + 5 = 15 plus 0xAA; the range starts at the
  // lowest address, 0x1000, and ends at 0xFFFF though nothing was written there.
  const auto load = Load("f.txt", "@1100\n01 02  03\n   04 05\n\n@1000\r\nAA\r\nq\n@1200\n77\n");
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_EQ(std::vector<uint8_t>(images.MainImage.begin() + 0x1100, images.MainImage.begin() + 0x1106),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xFF}));
  EXPECT_EQ(images.MainImage[0x1000], 0xAA);
  EXPECT_EQ(images.MainImage[0x1200], 0xFF);
  EXPECT_EQ(s.FileRangeStart, 0x1000u);
  EXPECT_EQ(s.FileRangeEnd, 0xFFFFu);
  EXPECT_EQ(s.FileAcc32, 15u + 0xAA);
}

TEST(TiTxtReader, LineQuirks) {
  auto images = std::make_unique<Images>();
  TempFolder folder;
  // Lowest and Sum are the expected range start and byte sum; Main and Nonmain list address and
  // value pairs to find in each image afterwards.
  struct Case {
    const char* Name;
    bool Mspm0;
    std::string Text;
    uint32_t Lowest, Sum;
    std::vector<std::pair<uint32_t, uint8_t>> Main, Nonmain;
  };
  // 86 pairs with blanks: 258 characters, of which only 258 % 256 = 2 count.
  std::string longLine;
  for (int i = 0; i < 86; ++i) longLine += "11 ";
  // Without an address line bytes go from 0 and Lowest stays 0xFFFFFFFF; an unpaired 0 makes no
  // byte; on MSP430, 02 and 03 past 0x1FFFFF are dropped yet summed, 1 + 2 + 3 + 4 = 10; on MSPM0
  // the lines after @20000000 store nothing and add nothing, for a sum of 1 + 2 + 5 = 8.
  const std::vector<Case> cases = {
      {"no address line", false, "01 02\n", 0xFFFFFFFF, 3, {{0, 1}, {1, 2}}, {}},
      {"length taken modulo 256",
       false,
       "@C000\n" + longLine + "\n22\n",
       0xC000,
       0x33,
       {{0xC000, 0x11}, {0xC001, 0x22}, {0xC002, 0xFF}},
       {}},
      {"unpaired last character makes no byte",
       false,
       "@C000\n01 0\n02\n",
       0xC000,
       3,
       {{0xC000, 1}, {0xC001, 2}},
       {}},
      {"blanks only", false, "@C000\n    \n01\n", 0xC000, 1, {{0xC000, 1}}, {}},
      {"MSP430 bytes past the image are dropped",
       false,
       "@1FFFFF\n01 02 03\n@0\n04\n",
       0,
       10,
       {{0x1FFFFF, 1}, {0, 4}},
       {}},
      {"MSPM0 regions by line start",
       true,
       "@41C00000\n01 02\n@20000000\n03\n04\n@10\n05\n",
       0x10,
       8,
       {{0x10, 5}},
       {{0, 1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    AppState state = ChosenState(c.Mspm0);
    EraseImages(*images);
    const ReadResult r = LoadTiTxtFile(folder.Write("f.txt", c.Text), ImageTarget{state, *images});
    EXPECT_TRUE(r.Error.empty());
    EXPECT_EQ(r.RangeStart, c.Lowest);
    // RangeEnd is 0xFFFF in every case, not the highest address written.
    EXPECT_EQ(r.RangeEnd, 0xFFFFu);
    EXPECT_EQ(r.Sum, c.Sum);
    // NonmainSeen must be set exactly when a case expects NONMAIN bytes.
    EXPECT_EQ(r.NonmainSeen, !c.Nonmain.empty());
    for (const auto& [at, value] : c.Main) EXPECT_EQ(images->MainImage[at], value) << std::hex << at;
    for (const auto& [at, value] : c.Nonmain) EXPECT_EQ(images->NonmainImage[at], value) << std::hex << at;
  }
}

TEST_F(LoadFileTest, BinaryFile) {
  ChooseMspm0(s);  // main flash from address 0, where a binary file starts
  std::string bytes;
  uint32_t sum = 0;
  for (int i = 0; i < 100; ++i) {
    // i * 3 passes 255 from i = 86 and wraps to 8 bits: byte 99 is 297 - 256 = 0x29, and the sum
    // adds the wrapped values.
    bytes.push_back(static_cast<char>(i * 3));
    sum += static_cast<uint8_t>(i * 3);
  }
  Load("image.Bin", bytes);
  EXPECT_EQ(images.MainImage[0], 0);
  EXPECT_EQ(images.MainImage[99], static_cast<uint8_t>(99 * 3));
  EXPECT_EQ(images.MainImage[100], 0xFF);
  EXPECT_EQ(s.FileAcc32, sum);
  EXPECT_EQ(s.FileRangeStart, 0u);
  // For a 100-byte file the range runs from address 0 to its last byte, 99.
  EXPECT_EQ(s.FileRangeEnd, 99u);
}

// A file 10 bytes over kBinReadLimit: into a destination twice the limit only the limit is read,
// each 0x01 byte summed to kBinReadLimit, MoreData set and the next byte left erased; into 16
// bytes with false only 16 are read and the sum stays 0; a file of exactly 16 bytes leaves
// MoreData false.
TEST(BinReader, CutAtOneMebibyteOrTheDestination) {
  TempFolder folder;
  const std::string path = folder.Write("big.bin", std::string(kBinReadLimit + 10, '\x01'));
  std::vector<uint8_t> large(2 * kBinReadLimit, 0xFF);
  const BinReadResult whole = LoadBinFile(path, large, true);
  EXPECT_EQ(whole.BytesRead, kBinReadLimit);
  EXPECT_EQ(whole.Sum, kBinReadLimit);
  EXPECT_TRUE(whole.MoreData);
  EXPECT_EQ(large[kBinReadLimit], 0xFF);
  std::vector<uint8_t> small(16);
  const BinReadResult cut = LoadBinFile(path, small, false);
  EXPECT_EQ(cut.BytesRead, 16u);
  EXPECT_EQ(cut.Sum, 0u);
  EXPECT_TRUE(cut.MoreData);
  const BinReadResult exact = LoadBinFile(folder.Write("16.bin", std::string(16, 'x')), small, false);
  EXPECT_FALSE(exact.MoreData);
}

// lower.s19 loads because the extension is compared upper-cased. The other names carry no listed
// extension, or only their folder does, and "some bytes" matches no format, so each is refused:
// the earlier image is erased, label, panel and box show the Chinese invalid-format text, and the
// file CRC is still taken.
TEST_F(LoadFileTest, ExtensionsAreTestedUpperCased) {
  EXPECT_EQ(Load("lower.s19", Lines({SRecord('1', 0xC000, {1})})).Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_EQ(images.MainImage[0xC000], 1);
  for (const char* name : {"prog.elf32", "prog.srec", "noextension", "dir.hex/x"}) {
    SCOPED_TRACE(name);
    t.ctx.panel.Clear();
    // dir.hex must exist as a folder for dir.hex/x to be written; creating it again on later
    // rounds does nothing.
    std::filesystem::create_directories(folder.PathOf("dir.hex"));
    const std::string text = "some bytes";
    const auto load = Load(name, text);
    EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::RefusedExtension);
    EXPECT_EQ(s.ImageLoaded, 0);
    EXPECT_EQ(images.MainImage[0xC000], 0xFF);
    EXPECT_EQ(t.ctx.controls.FileLabel.Text, "无效的文件格式!");
    EXPECT_TRUE(t.ctx.controls.FileLabel.Visible);
    EXPECT_EQ(Panel().back(), "> 14:03:22 无效的文件格式!");
    EXPECT_EQ(t.prompter.Boxes().back().Text, "无效的文件格式!");
    EXPECT_EQ(s.FileCrc32, crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
  }
  // The next good load takes the label away.
  Load("good.hex", HexRecord(0xC000, 0, {1}));
  EXPECT_EQ(t.ctx.controls.FileLabel.Text, "");
}

// Missing files of three extensions and a folder named like a HEX file all count as unreadable:
// the error names the path, the main image ends erased and the loaded flag cleared, while the
// MSPM0 NONMAIN bytes stay 0x22.
TEST_F(LoadFileTest, UnreadableFileLoadsNothing) {
  ChooseMspm0(s);
  images.NonmainImage.fill(0x22);
  images.MainImage[0x10] = 0x33;
  std::filesystem::create_directories(folder.PathOf("folder.hex"));
  for (const std::string& path : {folder.PathOf("missing.hex"), folder.PathOf("folder.hex"),
                                  folder.PathOf("missing.bin"), folder.PathOf("missing.txt")}) {
    SCOPED_TRACE(path);
    const auto load = LoadPath(path);
    EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Unreadable);
    EXPECT_NE(load.Error.find(path), std::string::npos);
    EXPECT_EQ(s.ImageLoaded, 0);
    EXPECT_EQ(CountNotErased(images.MainImage), 0u);
    EXPECT_EQ(images.NonmainImage[0], 0x22);
    EXPECT_EQ(t.prompter.Boxes().back().Kind, BoxKind::Error);
    EXPECT_EQ(t.prompter.Boxes().back().Text, load.Error);
    EXPECT_EQ(Panel().back(), "> 14:03:22 " + load.Error);
  }
}

// mkfifo creates a named pipe; the loader must see that it is not a regular file before opening
// it, and reports the path with that reason.
TEST_F(LoadFileTest, ANonRegularFileIsRefusedWithoutBeingRead) {
  const std::string fifo = folder.PathOf("pipe.hex");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto load = LoadPath(fifo);  // no writer: any open for reading would block
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Unreadable);
  EXPECT_EQ(load.Error, fifo + ": not a regular file");
  EXPECT_EQ(s.ImageLoaded, 0);
  EXPECT_EQ(t.prompter.Boxes().back().Text, load.Error);
}

// More bad lines than the prompter keeps: every box is shown, as BoxesShown counts, but only
// kKeptBoxes are kept, and LineErrors stops at kMaxLineErrorsKept while LineErrorCount counts all.
// With no answers queued each box continues, so the last record still loads.
TEST_F(LoadFileTest, BadLinesAreCountedWithBoundedMemoryAndAbortIsReported) {
  const size_t bad = ScriptedPrompter::kKeptBoxes + 500;
  std::vector<std::string> lines(bad, "junk");
  lines.push_back(HexRecord(0xC000, 0, {1}));
  const std::string text = Lines(lines);

  auto load = Load("many.hex", text);
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_FALSE(load.Aborted);
  EXPECT_EQ(load.LineErrorCount, bad);
  EXPECT_EQ(load.LineErrors.size(), kMaxLineErrorsKept);
  EXPECT_EQ(t.prompter.BoxesShown(), bad);
  EXPECT_EQ(t.prompter.Boxes().size(), ScriptedPrompter::kKeptBoxes);
  EXPECT_EQ(images.MainImage[0xC000], 1);

  t.prompter.QueueBoxAnswer(BoxAnswer::Ok);
  t.prompter.QueueBoxAnswer(BoxAnswer::Abort);
  // Abort on the second bad line stops before the only data record, so the file puts no byte into
  // the chip and ends as NoData.
  load = Load("many.hex", text);
  EXPECT_TRUE(load.Aborted);
  EXPECT_EQ(load.LineErrorCount, 2u);
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::NoData);  // stopped before any data: nothing loaded
}

// A lone CR ends a line as LF and CR LF do, so thr\ree gives two lines; the long line is cut to
// kLongLineKept characters while Length keeps its full size; the last line needs no line end.
TEST(TextLines, LineEndsAndLongLines) {
  TempFolder folder;
  const std::string longLine(TextLineReader::kBufferSize * 2 + 7, 'a');
  const std::string path = folder.Write("t.txt", "one\r\ntwo\nthr\ree\n\n" + longLine + "\r\nlast");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  TextLineReader reader(file);
  std::vector<std::pair<std::string, size_t>> lines;
  TextLine line;
  while (reader.Next(line)) lines.emplace_back(std::string(line.Text), line.Length);
  std::fclose(file);
  EXPECT_FALSE(reader.Failed());
  const std::vector<std::pair<std::string, size_t>> expected = {
      {"one", 3}, {"two", 3}, {"thr", 3},
      {"ee", 2},  {"", 0},    {std::string(TextLineReader::kLongLineKept, 'a'), longLine.size()},
      {"last", 4}};
  EXPECT_EQ(lines, expected);
}

// Each line end style gives the same lines: two ends in a row make one empty line, and a final end
// adds none.
TEST(TextLines, CrLfAndCrLfEndLinesAlike) {
  TempFolder folder;
  // The first line fills the read buffer up to its line end, so a CR LF there
  // is split between two reads.
  const std::string full(TextLineReader::kBufferSize - 1, 'f');
  const std::vector<std::string> expected = {full, "a", "", "b"};
  // end is a std::string copy of each literal so that it can be joined to the other strings with
  // +.
  for (const std::string end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(end));
    const std::string path = folder.Write("t.hex", full + end + "a" + end + end + "b" + end);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TextLineReader reader(file);
    std::vector<std::string> lines;
    TextLine line;
    while (reader.Next(line)) lines.emplace_back(line.Text);
    std::fclose(file);
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
}  // namespace quorlin
