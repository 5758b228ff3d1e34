// Project files: round trips through the Save and Load commands, and files
// that fail a check changing nothing at all.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/control_registry.h"
#include "image/checksums.h"
#include "image/project_file.h"
#include "ops/checksum_display.h"
#include "ops/chip_options.h"
#include "ops/chip_selection.h"
#include "ops/collect_settings.h"
#include "ops/memory_views.h"
#include "ops/project_commands.h"
#include "test_context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::TestContext;

std::vector<uint8_t> Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is truncated, so a short byte list leaves no tail from an earlier, longer write in the
// same file.
void Spit(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Pattern(std::span<uint8_t> bytes, uint32_t seed) {
  // The values are deterministic and stay below 251, so no patterned byte is ever 0xFF and a
  // filled region always differs from erased memory. The (i >> 8) term shifts the pattern between
  // 256-byte blocks. For example, with seed 1, offset 0 holds 1, and offset 256 holds (1792 + 1 +
  // 1) % 251 = 37.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed + (i >> 8)) % 251);
}

// Everything a loaded project restores, as one comparable text.
std::string Settings(const Context& ctx) {
  // Settings turns everything into one string, so a single EXPECT_EQ compares it all. The int{}
  // casts make the uint8_t flags print as digits, not characters.
  const AppState& s = ctx.state;
  std::ostringstream out;
  out << s.ChipName << '|' << s.ObjFileName << '|' << int{s.ChipChosen} << int{s.ImageLoaded}
      << int{s.IsMSPM0} << int{s.UsesFlashDriver} << int{s.ProgInfoStep} << int{s.ProgBslStep}
      << int{s.NonmainEnable} << int{s.DataFlashStep} << int{s.BslHasData} << int{s.NonmainInFile} << '|'
      << s.FileAcc32 << ',' << s.FileCrc32 << ',' << s.ImageAcc32 << ',' << s.FileRangeStart << ','
      << s.FileRangeEnd << ',' << int{s.ProjectFlagByte1} << ',' << int{s.ProjectFlagByte2};
  // Each saved configuration entry is added as name=value. A setting that differs after a round
  // trip then shows up by name in the failure text.
  for (const auto& [name, value] : ProjectCfgSettings(ctx.state)) out << '|' << name << '=' << value;
  const Controls& c = ctx.controls;
  out << "|controls " << c.SpinEditIn.Value << ',' << c.SpinEditOut.Value << ',' << c.SpinEditPowOn.Value
      << ',' << c.SpinEditNum.Value << ',' << c.CheckBoxSN.Checked << c.CheckBoxCtrl.Checked
      << c.CheckBoxAut.Checked << c.ChkBoxPCSN.Checked << c.ChkBoxBlkEr.Checked << c.RadioButtonSBW.Checked
      << c.CheckBox8B.Checked << ',' << c.SNEdit.Text << ',' << c.SNEditH.Text << ',' << c.AddrEdit.Text
      << ',' << c.GainEdit.Text << ',' << c.RadioGrpDSP.ItemIndex << ',' << c.MCUNameEdit.Text;
  return out.str();
}

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the test name as well as the process id, so each test starts from
    // an empty folder. The saver and the loader get separate program folders, so a load can only
    // get its data from the file it is given.
    dir = fs::temp_directory_path() / ("quorlin-project-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    saver.ctx.state.ProgramDir = (dir / "a").string() + "/";
    loader.ctx.state.ProgramDir = (dir / "b").string() + "/";
    // A fixed seed makes the random bytes that the encoder writes the same on every run.
    saver.ctx.random.Seed(7);
    // In command-line mode, results go to the panel and not to message boxes, as the foreign-file
    // test checks at its end.
    saver.ctx.state.CmdLineMode = 1;
    loader.ctx.state.CmdLineMode = 1;
  }
  void TearDown() override { fs::remove_all(dir); }

  void Choose(Context& ctx, const std::string& chip) {
    std::string error;
    ASSERT_TRUE(SelectChipByName(ctx, chip, error)) << error;
  }

  // A setup with options away from their defaults on every page.
  void SetOptions(Context& ctx) {
    Controls& c = ctx.controls;
    c.SpinEditIn.Value = 600;
    c.SpinEditOut.Value = 900;
    c.SpinEditPowOn.Value = 250;
    c.CheckBoxAut.Checked = true;
    c.CheckBoxCtrl.Checked = true;
    c.SpinEditNum.Value = 5000;
    c.CheckBoxSN.Checked = true;
    c.CheckBox8B.Checked = true;
    c.ChkBoxPCSN.Checked = true;
    c.SNEdit.Text = "0x12345678";
    c.SNEditH.Text = "0x0000ABCD";
    c.GainEdit.Text = "3";
    c.AddrEdit.Text = "0x00000000";
    c.ChkBoxBlkEr.Checked = true;
    c.RadioGrpDSP.ItemIndex = 3;
    ctx.state.ObjFileName = "目标程序.hex";
    ctx.state.FileAcc32 = 0x01020304;
    ctx.state.FileCrc32 = 0xCAFEF00D;
    ctx.state.FileRangeStart = 0x1000;
    ctx.state.FileRangeEnd = 0xFFFF;
  }

  void Save(const fs::path& path) {
    // The save's result is not checked here; only the file's existence is.
    SaveProjectToPath(saver.ctx, path.string());
    ASSERT_TRUE(fs::exists(path));
  }

  ProjectLoad Load(const fs::path& path) {
    // The queued answer stands in for the open-file dialog, and the click consumes one answer for
    // each load.
    loader.prompter.QueueFileAnswer({true, path.string(), 1});
    return LoadProjectFile1Click(loader.ctx);
  }

  void ExpectSameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b, const char* what) {
    // The four-iterator form of std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << what;
  }

  fs::path dir;
  TestContext saver;
  TestContext loader;
};

TEST_F(ProjectFileTest, Msp430WithInformationAndBslDataRoundTrips) {
  Context& s = saver.ctx;
  Choose(s, "MSP430F5131");  // main 0xE000-0xFFFF, info 0x1800-0x19FF, BSL 0x1000-0x17FF
  Pattern(std::span(s.images.MainImage).subspan(0xE000, 0x2000), 1);
  Pattern(std::span(s.images.MainImage).subspan(0x1800, 0x200), 2);
  Pattern(std::span(s.images.MainImage).subspan(0x1000, 0x800), 3);
  ShowImageViews(s);  // as after a file load: the views set the information and BSL checks
  s.controls.RadioBtnJTAG.Checked = false;
  s.controls.RadioButtonSBW.Checked = true;
  SetOptions(s);
  UpdateMainChecksums(s);
  Save(dir / "f5131.POV");
  // Panel lines carry the test context's fixed clock time, which is why an exact line can be
  // expected.
  EXPECT_EQ(s.panel.Lines().back(), "> 14:03:22 Created Project File : " + (dir / "f5131.POV").string());

  const ProjectLoad load = Load(dir / "f5131.POV");
  ASSERT_EQ(load.Result, kProjectOk);
  const Context& l = loader.ctx;
  ExpectSameBytes(l.images.MainImage, s.images.MainImage, "main, information and BSL data");
  EXPECT_EQ(l.state.BslFlashStart, 0x1000);
  EXPECT_EQ(l.state.BslFlashEnd, 0x17FF);
  // The saver's copy is adjusted before the comparison, so that the only difference allowed is the
  // one the restore makes on purpose.
  s.state.EraseCtlWord &= ~0x0006;  // the restore clears the mass-erase bits
  EXPECT_EQ(Settings(l), Settings(s));
  EXPECT_TRUE(l.controls.RadioButtonSBW.Checked);
  EXPECT_EQ(l.controls.SNEdit.Text, "0x12345678");
  EXPECT_NE(
      std::find(l.panel.Lines().begin(), l.panel.Lines().end(), "> 14:03:22 Project File Open Success!"),
      l.panel.Lines().end());
}

TEST_F(ProjectFileTest, Mspm0WithDataFlashAndNonmainRoundTrips) {
  Context& s = saver.ctx;
  Choose(s, "MSPM0L1306xx");  // 64 KiB: the main run ends with a key byte no data byte follows
  // InfoFlashSize sets how many data-flash bytes the project holds: 2048 here, the same length the
  // test compares later.
  s.state.InfoFlashSize = 2048;
  Pattern(std::span(s.images.MainImage).first(0x10000), 4);
  Pattern(std::span(s.images.DataFlashImage).first(2048), 5);
  s.images.NonmainImage[0x40] = 0x5A;
  s.images.NonmainImage[0x41] = 0xA5;
  // NonmainInFile must be set, or the NONMAIN bytes written just above would not be saved.
  s.state.NonmainInFile = 1;
  s.controls.ChkBoxEnInfoEP.Checked = true;
  SetOptions(s);
  UpdateMainChecksums(s);
  Save(dir / "m0.POV");

  // The loader's data flash is zeroed first, so every matching byte must come from the file.
  loader.ctx.images.DataFlashImage.fill(0);
  ASSERT_EQ(Load(dir / "m0.POV").Result, kProjectOk);
  const Context& l = loader.ctx;
  ExpectSameBytes(std::span(l.images.MainImage).first(0x10000), std::span(s.images.MainImage).first(0x10000),
                  "main flash");
  ExpectSameBytes(std::span(l.images.DataFlashImage).first(2048),
                  std::span(s.images.DataFlashImage).first(2048), "data flash");
  ExpectSameBytes(std::span(l.images.NonmainImage).first(1024), std::span(s.images.NonmainImage).first(1024),
                  "NONMAIN");
  EXPECT_EQ(Settings(l), Settings(s));
}

// The I2 family keeps its information memory in one segment of 1 KiB: all of
// it comes back, to the view and its checksums as well.
TEST_F(ProjectFileTest, I2InformationMemoryKeepsItsWholeKibibyte) {
  Context& s = saver.ctx;
  Choose(s, "MSP430I2020");
  // 0x1000 through 0x13FF is 0x400 bytes, the whole 1 KiB segment.
  ASSERT_EQ(s.state.InfoFlashEnd, 0x13FFu);
  Pattern(std::span(s.images.MainImage).subspan(0x1000, 0x400), 6);
  Pattern(std::span(s.images.MainImage).subspan(0xC000, 0x4000), 7);
  ShowImageViews(s);
  UpdateMainChecksums(s);
  Save(dir / "i2.POV");

  ASSERT_EQ(Load(dir / "i2.POV").Result, kProjectOk);
  const Context& l = loader.ctx;
  EXPECT_EQ(l.state.InfoFlashStart, 0x1000u);
  EXPECT_EQ(l.state.InfoFlashEnd, 0x13FFu);
  ExpectSameBytes(std::span(l.images.MainImage).subspan(0x1000, 0x400),
                  std::span(s.images.MainImage).subspan(0x1000, 0x400), "information memory");
  // 1024 bytes at 16 bytes a row make 64 rows; a view cut to a smaller segment would show fewer.
  EXPECT_EQ(l.controls.InfoViewer.RowCount, 64);
  EXPECT_EQ(l.state.InfoAcc16, s.state.InfoAcc16);
  EXPECT_EQ(l.state.InfoCrc16, s.state.InfoCrc16);
}

// An MSPM0 set up for its BSL interface must not come back with no interface
// ticked (the collect step would then send interface flags 0).
TEST_F(ProjectFileTest, Mspm0SavedWithTheBslInterfaceReloadsWithIt) {
  Context& s = saver.ctx;
  Choose(s, "MSPM0G3507xx");
  UpdateMainChecksums(s);
  s.controls.RadioBtnJTAG.Checked = false;
  s.controls.RadioBtnBSL.Checked = true;
  // The click handler applies the BSL choice's side effects, such as disabling CheckBoxFuse. The
  // load must restore these side effects too.
  RadioBtnBSLClick(s);
  Save(dir / "bsl.POV");

  ASSERT_EQ(Load(dir / "bsl.POV").Result, kProjectOk);
  Context& l = loader.ctx;
  EXPECT_TRUE(l.controls.RadioBtnBSL.Checked);
  EXPECT_FALSE(l.controls.RadioBtnJTAG.Checked);
  EXPECT_FALSE(l.controls.CheckBoxFuse.Enabled);  // as after a click on BSL
  // CollectSettings derives IfaceFlags from the controls, so it shows which interface a run would
  // really use.
  ASSERT_TRUE(CollectSettings(l));
  EXPECT_EQ(l.state.IfaceFlags & kIfaceMask, kIfaceBsl);
  EXPECT_EQ(l.state.IfaceFlags & kIfaceMspm0Jtag, 0);
}

// The boxes a project ticks enable their fields as a click does, the ones it
// clears disable them, and the serial number address keeps all its digits.
TEST_F(ProjectFileTest, RestoredBoxesEnableTheirFieldsAndTheWholeAddressShows) {
  Context& s = saver.ctx;
  Choose(s, "MSP430F5131");
  UpdateMainChecksums(s);
  SetOptions(s);  // count limit, serial number with 8 bytes, auto-detect: all ticked
  // The address is saved in its short form; the load writes it back padded to eight hex digits.
  s.controls.AddrEdit.Text = "0xFFE0";
  Save(dir / "ticked.POV");
  // The second file differs from the first only in these three boxes, so the second load should
  // disable every field that the first enabled.
  for (CheckBox* box : {&s.controls.CheckBoxCtrl, &s.controls.CheckBoxSN, &s.controls.CheckBoxAut})
    box->Checked = false;
  Save(dir / "clear.POV");

  Context& l = loader.ctx;
  const Controls& c = l.controls;
  const auto fields = [&c] {
    // The order of this list is fixed, because both loads are compared against it.
    return std::vector<bool>{c.SpinEditNum.Enabled, c.SpinEditIn.Enabled, c.SpinEditOut.Enabled,
                             c.AddrEdit.Enabled,    c.GainEdit.Enabled,   c.SNEdit.Enabled,
                             c.SNEditH.Enabled,     c.ChkBoxPCSN.Enabled, c.CheckBox8B.Enabled};
  };
  ASSERT_EQ(Load(dir / "ticked.POV").Result, kProjectOk);
  EXPECT_EQ(fields(), std::vector<bool>(9, true));
  EXPECT_EQ(c.AddrEdit.Text, "0x0000FFE0");
  EXPECT_LE(c.AddrEdit.Text.size(), static_cast<size_t>(c.AddrEdit.MaxLength));
  // Editing the address keeps every digit.
  EXPECT_EQ(SetControl(l, "AddrEdit", "0x0000FFE4"), "");
  ASSERT_TRUE(CollectSettings(l));
  EXPECT_EQ(l.state.SnAddress, 0xFFE4u);

  ASSERT_EQ(Load(dir / "clear.POV").Result, kProjectOk);
  EXPECT_EQ(fields(), std::vector<bool>(9, false));
}

// A small project whose every byte up to and including the sum is changed in
// turn: each change is reported and leaves the loader exactly as it was.
TEST_F(ProjectFileTest, EverySingleByteChangeIsRefusedAndChangesNothing) {
  Choose(saver.ctx, "MSP430F5131");
  SetOptions(saver.ctx);
  UpdateMainChecksums(saver.ctx);
  Save(dir / "good.POV");
  const std::vector<uint8_t> good = Slurp(dir / "good.POV");
  // The last 256 bytes of the file lie outside the checksum. Everything before them, the 4-byte
  // sum included, is covered. See sumOffset in the next test: size - 260 + 4 = size - 256.
  const size_t sumEnd = good.size() - 256;

  Context& l = loader.ctx;
  // The loader is filled with patterns so that any byte a refused load writes would change what is
  // compared at the end.
  Pattern(l.images.MainImage, 9);
  Pattern(l.images.DataFlashImage, 10);
  const auto mainBefore = std::make_unique<Images>(l.images);
  const std::string settingsBefore = Settings(l);
  std::vector<uint8_t> bad = good;
  int reported = 0;
  for (size_t i = 0; i < sumEnd; ++i) {
    // The cast wraps 0xFF to 0x00, so every offset truly changes.
    bad[i] = static_cast<uint8_t>(good[i] + 1);
    const int result = LoadProjectBytes(l, bad);
    // The byte is restored at once, so each load sees exactly one changed byte.
    bad[i] = good[i];
    if (result == kProjectOk) ADD_FAILURE() << "change at offset " << i << " not noticed";
    // The first six bytes are the magic. A change there must be reported as a foreign file, not as
    // a bad sum.
    if (i < 6 && result != kProjectNotOrvane) ADD_FAILURE() << "magic byte " << i << " gave " << result;
    // The comparison adds 1 for each load whose refusal reached the panel as its own result text.
    reported += l.panel.Lines().back() == "> 14:03:22 " + ProjectResultText(result);
  }
  EXPECT_EQ(reported, static_cast<int>(sumEnd));
  // memcmp compares the whole Images struct byte for byte, against the copy taken before the loop.
  EXPECT_EQ(std::memcmp(&l.images, mainBefore.get(), sizeof(Images)), 0);
  EXPECT_EQ(Settings(l), settingsBefore);

  bad[good.size() - 1] ^= 0x55;  // the trailing bytes are not covered
  EXPECT_EQ(LoadProjectBytes(l, bad), kProjectOk);
}

TEST_F(ProjectFileTest, ForeignAndTruncatedFilesAreRefusedWithNothingChanged) {
  Choose(saver.ctx, "MSP430F5131");
  UpdateMainChecksums(saver.ctx);
  Save(dir / "good.POV");
  const std::vector<uint8_t> good = Slurp(dir / "good.POV");
  // The 4-byte sum sits just before the 256 trailing bytes.
  const size_t sumOffset = good.size() - 260;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
  };
  // A text image with a different leading magic, used as a file of another kind.
  const std::string titxt = "@C000\r\n01 02 03\r\nq\r\n";
  // Files without the magic are foreign. Any file that begins with it but is cut short fails on
  // its sum, which shows the magic is checked first. The cut points fall inside the sections
  // named.
  const std::vector<Case> cases = {
      {"empty", {}, kProjectNotOrvane},
      {"another magic", {titxt.begin(), titxt.end()}, kProjectNotOrvane},
      {"magic only", {good.begin(), good.begin() + 6}, kProjectSumBad},
      {"cut in the pad", {good.begin(), good.begin() + 2000}, kProjectSumBad},
      {"cut in CFG", {good.begin(), good.begin() + 3000}, kProjectSumBad},
      {"cut in MFM", {good.begin(), good.begin() + 6000}, kProjectSumBad},
      {"cut before the sum", {good.begin(), good.begin() + static_cast<long>(sumOffset)}, kProjectSumBad},
      {"cut in the sum", {good.begin(), good.begin() + static_cast<long>(sumOffset + 2)}, kProjectSumBad},
  };
  Context& l = loader.ctx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(dir / "cut.POV", c.bytes);
    // The answer is queued again on each pass, because each click consumes one.
    loader.prompter.QueueFileAnswer({true, (dir / "cut.POV").string(), 1});
    const std::string before = Settings(l);
    const ProjectLoad load = LoadProjectFile1Click(l);
    EXPECT_EQ(load.Result, c.result);
    EXPECT_EQ(l.panel.Lines().back(), "> 14:03:22 " + ProjectResultText(c.result));
    EXPECT_EQ(Settings(l), before);
    // A refused load must not leave a chip selected, either.
    EXPECT_EQ(l.state.ChipChosen, 0);
  }
  // No refused load wrote a byte: the main image is still erased after all of them.
  EXPECT_TRUE(
      std::all_of(l.images.MainImage.begin(), l.images.MainImage.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(loader.prompter.Boxes().empty());  // command-line mode: panel lines only
}

TEST_F(ProjectFileTest, RegionsThatDoNotFitTheirImageAreRefused) {
  RandomSource random;
  ProjectFile p;
  p.Main.assign(1024, 0x11);
  p.BslFlashStart = 0xF000;
  p.Bsl.assign(0x1000, 0x22);  // up to 0xFFFF: fits
  ProjectFile decoded;
  // This encodes and decodes in memory, without a file or a context. BslFlashStart 0xF000 plus
  // 0x1000 bytes ends exactly at 0xFFFF.
  EXPECT_EQ(DecodeProjectFile(EncodeProjectFile(p, random), decoded), kProjectOk);
  EXPECT_EQ(decoded.Bsl, p.Bsl);

  p.Bsl.push_back(0x33);  // one byte past the 16-bit BSL address space
  EXPECT_EQ(DecodeProjectFile(EncodeProjectFile(p, random), decoded), kProjectSectionBad);
  p.Bsl.clear();
  // This block starts 16 bytes before the end of MainImage, and 17 bytes overrun it by one.
  p.InfoFlashStart = kMainImageSize - 16;
  p.InfoData.assign(17, 0x44);  // an MSP430 information block past the end of MainImage
  EXPECT_EQ(DecodeProjectFile(EncodeProjectFile(p, random), decoded), kProjectSectionBad);
}

TEST_F(ProjectFileTest, SaveNeedsAChipAndALoadedFile) {
  // The queued answer is never used: both refusals come before any dialog opens.
  saver.prompter.QueueFileAnswer({true, (dir / "x.POV").string(), 1});
  SavetoProjectFile1Click(saver.ctx);
  Choose(saver.ctx, "MSP430F5131");
  SavetoProjectFile1Click(saver.ctx);
  ASSERT_EQ(saver.prompter.Boxes().size(), 2u);
  EXPECT_EQ(saver.prompter.Boxes()[0].Text, "请先选择芯片型号！");
  EXPECT_EQ(saver.prompter.Boxes()[1].Text, "请先加载目标文件！");
  EXPECT_TRUE(saver.prompter.FileDialogs().empty());
  EXPECT_FALSE(fs::exists(dir / "x.POV"));
}

}  // namespace
}  // namespace quorlin
