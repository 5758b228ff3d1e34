// The image writers and the region-file commands: layouts of binary and TI-TXT
// files, a written TI-TXT file read back by srec_cat, and region files that do
// not fit their region.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "image/image_writers.h"
#include "image/nonmain.h"
#include "ops/file_commands.h"
#include "ops/image_file_commands.h"
#include "ops/nonmain_view.h"
#include "reader_test_support.h"
#include "test_context.h"

namespace quorlin {
namespace {

using namespace quorlin::testing;

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Splits on CR LF and fails the test if anything follows the last CR LF. Lines come back without
// their terminators, and empty text gives no lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Sixteen FF bytes, each followed by a space, make 48 characters: the text line of an erased
// 16-byte row.
const std::string kErasedLine = [] {
  std::string line;
  for (int i = 0; i < 16; ++i) line += "FF ";
  return line;
}();

class ImageWritersTest : public ::testing::Test {
 protected:
  // An MSP430 layout: main flash from 0xC000, two information segments, and a BSL region from
  // 0x1000 to 0x17FF.
  void SetUp() override {
    AppState& s = t.ctx.state;
    ChooseMsp430(s);
    s.MainFlashStart = 0xC000;
    s.InfoSegCount = 2;
    s.BslFlashStart = 0x1000;
    s.BslFlashEnd = 0x17FF;
  }
  // Queues the answer the next save dialog gets: accepted, a path inside the temporary folder, and
  // the chosen filter index.
  void AnswerSave(const std::string& name, int filter) {
    t.prompter.QueueFileAnswer({true, folder.PathOf(name), filter});
  }
  TestContext t;
  TempFolder folder;
};

TEST_F(ImageWritersTest, TiTxtLayouts) {
  Images& images = t.ctx.images;
  for (int i = 0; i < 16; ++i) images.MainImage[0xC000 + i] = static_cast<uint8_t>(0xA0 + i);
  AnswerSave("image.txt", 2);
  SpdBtnSaveClick(t.ctx);
  const auto lines = SplitCrLf(ReadText(folder.PathOf("image.txt")));
  // Two information segments give 16 lines from @1000, and 0x4000 main bytes give 1024 lines from
  // @C000. The two address lines and the closing q make up the rest.
  ASSERT_EQ(lines.size(), 1u + 16 + 1 + 1024 + 1);
  EXPECT_EQ(lines[0], "@1000");
  EXPECT_EQ(lines[1], kErasedLine);
  EXPECT_EQ(lines[1].size(), 48u);
  EXPECT_EQ(lines[17], "@C000");
  EXPECT_EQ(lines[18], "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF ");
  EXPECT_EQ(lines.back(), "q");
  EXPECT_EQ(t.prompter.Boxes().back().Text, "File of " + folder.PathOf("image.txt") + " has been saved!");

  t.ctx.state.InfoSegCount = 0;  // no information flash: the two address lines follow each other
  EXPECT_TRUE(TiTxtImageText(t.ctx.state, t.ctx.images).starts_with("@1000\r\n@C000\r\n"));

  // The BSL region 0x1000 to 0x17FF holds 2048 bytes, which is 128 lines after a single address
  // line.
  ASSERT_EQ(SaveBslFile(t.ctx, folder.PathOf("bsl.txt"), ImageFileFormat::TiTxt), "");
  const auto bsl = SplitCrLf(ReadText(folder.PathOf("bsl.txt")));
  ASSERT_EQ(bsl.size(), 1u + 128 + 1);
  EXPECT_EQ(bsl[0], "@1000");
  EXPECT_EQ(bsl.back(), "q");
  EXPECT_EQ(t.ctx.panel.Lines().back(),
            "> 14:03:22 Save data to  File of \"" + folder.PathOf("bsl.txt") + "\".");
}

TEST_F(ImageWritersTest, Mspm0TextTakesItsNonmainBlockFromTheNonmainImage) {
  ChooseMspm0(t.ctx.state);
  // Main flash from 0 to 0x3FF gives 64 lines from @0000. The 512-byte NONMAIN block comes first,
  // as 32 lines at its own address.
  t.ctx.state.MainFlashEnd = 0x3FF;
  t.ctx.images.NonmainImage.fill(0x11);
  const auto lines = SplitCrLf(TiTxtImageText(t.ctx.state, t.ctx.images));
  ASSERT_EQ(lines.size(), 1u + 32 + 1 + 64 + 1);
  EXPECT_EQ(lines[0], "@41C00000");
  EXPECT_EQ(lines[1].substr(0, 6), "11 11 ");
  EXPECT_EQ(lines[33], "@0000");
  EXPECT_EQ(lines[34], kErasedLine);
}

TEST_F(ImageWritersTest, WrittenTiTxtReadsBackInSrecCat) {
  // Skipped where srec_cat cannot be found, since the check relies on that external tool.
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) GTEST_SKIP() << "srec_cat is not installed";
  Images& images = t.ctx.images;
  // Both patterns depend on the address, so data written under a wrong address line shows up as a
  // mismatch.
  for (uint32_t a = 0x1000; a < 0x1100; ++a) images.MainImage[a] = static_cast<uint8_t>(a * 3);
  for (uint32_t a = 0xC000; a <= 0xFFFF; ++a) images.MainImage[a] = static_cast<uint8_t>(a ^ (a >> 8));
  ASSERT_EQ(WriteTiTxtImage(t.ctx.state, t.ctx.images, folder.PathOf("image.txt")), "");
  const std::string out = folder.PathOf("decoded.bin");
  // srec_cat fills gaps from 0x1000 up to 0x10000 with 0xFF. Its binary output starts at address
  // 0, hence the comparison from offset 0x1000.
  const std::string command = "srec_cat '" + folder.PathOf("image.txt") +
                              "' -ti-txt -fill 0xFF 0x1000 0x10000 -o '" + out + "' -binary 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string decoded = ReadText(out);
  ASSERT_EQ(decoded.size(), 0x10000u);  // a binary from address 0, as srec_cat writes it
  EXPECT_TRUE(std::equal(images.MainImage.begin() + 0x1000, images.MainImage.begin() + 0x10000,
                         reinterpret_cast<const uint8_t*>(decoded.data()) + 0x1000));
}

TEST_F(ImageWritersTest, BinaryRangesAndFailures) {
  t.ctx.images.MainImage[0] = 0x42;
  // Marking both end bytes shows the saved range includes address 0 and address 0xFFFF.
  t.ctx.images.MainImage[0xFFFF] = 0x24;
  ASSERT_EQ(SaveMainImageFile(t.ctx, folder.PathOf("main.bin"), ImageFileFormat::Binary), "");
  const std::string main = ReadText(folder.PathOf("main.bin"));
  ASSERT_EQ(main.size(), 0x10000u);  // from address 0 to the end of main flash
  EXPECT_EQ(main.front(), 0x42);
  EXPECT_EQ(main.back(), 0x24);

  // A last address below the first writes an empty file and reports no error.
  EXPECT_EQ(WriteBinRange(folder.PathOf("empty.bin"), t.ctx.images.MainImage, 0x10, 0x0F), "");
  EXPECT_EQ(ReadText(folder.PathOf("empty.bin")), "");
  // A last index equal to the image size lies one past its end, so an error text comes back.
  EXPECT_NE(WriteBinRange(folder.PathOf("past.bin"), t.ctx.images.NonmainImage, 0, kNonmainImageSize), "");

  // A path inside a folder that does not exist makes the save fail with an error box.
  t.prompter.QueueFileAnswer({true, folder.PathOf("no/such/folder/x.bin"), 1});
  SpdBtnSaveClick(t.ctx);
  ASSERT_FALSE(t.prompter.Boxes().empty());
  EXPECT_EQ(t.prompter.Boxes().back().Kind, BoxKind::Error);
  EXPECT_TRUE(t.prompter.Boxes().back().Text.starts_with("Cannot create file " +
                                                         folder.PathOf("no/such/folder/x.bin")));
}

TEST_F(ImageWritersTest, NonmainRegionFileRoundTripsAndALongerOneIsRefused) {
  ChooseMspm0(t.ctx.state);
  t.ctx.state.CmdLineMode = 1;
  Images& images = t.ctx.images;
  for (uint32_t i = 0; i < kNonmainImageSize; ++i) images.NonmainImage[i] = static_cast<uint8_t>(i);
  ShowNonmainView(t.ctx);        // valid CRC fields, so the load after it repairs nothing
  AnswerSave("nonmain.bin", 2);  // binary whatever the filter
  SaveNONMAINData1Click(t.ctx);
  const std::string saved = ReadText(folder.PathOf("nonmain.bin"));
  // The NONMAIN area is 512 bytes, which matches the refusal text for a 513-byte file below.
  ASSERT_EQ(saved.size(), 512u);

  images.NonmainImage.fill(0xFF);
  ASSERT_EQ(LoadNonmainFile(t.ctx, folder.PathOf("nonmain.bin")), "");
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), images.NonmainImage.begin(),
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));

  const auto before = images.NonmainImage;
  // 513 bytes is one more than the area holds, so the file is refused and the image stays as it
  // was.
  t.prompter.QueueFileAnswer({true, folder.Write("long.bin", std::string(513, '\x00')), 1});
  LoadNONMAINData1Click(t.ctx);
  EXPECT_EQ(images.NonmainImage, before);
  EXPECT_EQ(t.prompter.Boxes().back().Text,
            "File of " + folder.PathOf("long.bin") +
                " is longer than the NONMAIN area (512 bytes): nothing loaded!");
}

TEST_F(ImageWritersTest, BslRegionFileLoads) {
  AppState& s = t.ctx.state;
  Images& images = t.ctx.images;
  // 2048 bytes loaded at 0x1000 end at 0x17FF, and 0x1800 is left at 0xFF.
  ASSERT_EQ(LoadBslFile(t.ctx, folder.Write("bsl.bin", std::string(2048, '\x5A'))), "");
  EXPECT_EQ(s.BslFlashEnd, 0x17FF);
  EXPECT_EQ(images.MainImage[0x1000], 0x5A);
  EXPECT_EQ(images.MainImage[0x17FF], 0x5A);
  EXPECT_EQ(images.MainImage[0x1800], 0xFF);

  // A file that would end past address 0xFFFF is refused and changes nothing.
  t.prompter.QueueFileAnswer({true, folder.Write("long.bin", std::string(0xF001, '\x00')), 1});
  // 0xF001 bytes from 0x1000 would end at 0x10000, one past the last address.
  LoadBSLDatafromFile1Click(t.ctx);
  EXPECT_EQ(s.BslFlashEnd, 0x17FF);
  EXPECT_EQ(images.MainImage[0x1000], 0x5A);
  EXPECT_EQ(t.prompter.Boxes().back().Kind, BoxKind::Error);

  // A TI-TXT file takes its start from its address line, 0x1230. The end then reads 0xFFFF, and
  // the second data byte lands at 0x1231.
  ASSERT_EQ(LoadBslFile(t.ctx, folder.Write("bsl.txt", "@1230\r\n01 02\r\nq\r\n")), "");
  EXPECT_EQ(s.BslFlashStart, 0x1230);
  EXPECT_EQ(s.BslFlashEnd, 0xFFFF);
  EXPECT_EQ(images.MainImage[0x1231], 0x02);

  const size_t boxes = t.prompter.Boxes().size();
  t.prompter.QueueFileAnswer({true, folder.Write("bsl.hex", ":00000001FF\r\n"), 1});
  // An unrecognised format shows in the file label and adds no message box.
  LoadBSLDatafromFile1Click(t.ctx);
  EXPECT_EQ(t.ctx.controls.FileLabel.Text, "无效的文件格式!");
  EXPECT_TRUE(t.ctx.controls.FileLabel.Visible);
  EXPECT_EQ(t.prompter.Boxes().size(), boxes);
}

}  // namespace
}  // namespace quorlin
