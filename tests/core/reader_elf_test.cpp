// ELF object files (tests/data/elf/make_elf.py writes the MSP430 fixtures and
// the refused files): they load into the image their HEX twins give, refused
// files keep the loaded image, and a file of no listed extension is read by
// its content.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image/elf_reader.h"
#include "ops/file_commands.h"
#include "ops/object_file_load.h"
#include "reader_test_support.h"
#include "test_context.h"

namespace quorlin {
namespace {

using namespace quorlin::testing;

// Fixture folders: elf/ holds the ELF fixtures, their HEX twins and the refused files, and
// objfiles/ holds the HEX, S-record and TI-TXT fixtures that other reader tests use too.
const std::string kElfFiles = std::string(QUORLIN_TEST_DATA_DIR) + "/elf/";
const std::string kObjFiles = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/";

// Answers the next file dialog with path, then runs the Load File command, which takes its file
// from that answer; with no answer queued the dialog is cancelled instead, as the Load File tests
// show.
ObjectFileLoad Load(TestContext& t, const std::string& path) {
  t.prompter.QueueFileAnswer({true, path, 1});
  return LoadObjectFile(t.ctx);
}

// What a load leaves that programming uses: the images and every checksum
// but the file CRC, which is taken over the raw file.
struct Loaded {
  std::vector<uint8_t> Main;
  std::vector<uint8_t> Nonmain;
  uint32_t RangeStart, RangeEnd, FileAcc32, ImageAcc32, ImageCrc32;
  uint16_t MainCrc16, MainAcc16;
  // Defaulted equality compares every member in turn, so one EXPECT_EQ checks both images and all
  // seven range and checksum fields at once.
  bool operator==(const Loaded&) const = default;
};

// Copies both images into vectors rather than viewing them, so a snapshot taken before a second
// load still holds the old bytes to compare against afterwards.
Loaded LoadedOf(const Context& ctx) {
  const AppState& s = ctx.state;
  return {std::vector<uint8_t>(ctx.images.MainImage.begin(), ctx.images.MainImage.end()),
          std::vector<uint8_t>(ctx.images.NonmainImage.begin(), ctx.images.NonmainImage.end()),
          s.FileRangeStart,
          s.FileRangeEnd,
          s.FileAcc32,
          s.ImageAcc32,
          s.ImageCrc32,
          s.MainCrc16,
          s.MainAcc16};
}

// Each fixture is loaded twice into fresh contexts with the same MSP430 chip chosen, once from its
// HEX twin and once as ELF; the ELF load must succeed with no message box and leave the same
// images and checksums.
TEST(ElfReader, Msp430FilesLoadLikeTheirHexTwins) {
  for (const char* name : {"msp430_two", "msp430_ti"}) {
    SCOPED_TRACE(name);
    TestContext hex;
    ChooseMsp430(hex.ctx.state);
    ASSERT_EQ(Load(hex, kElfFiles + name + ".hex").Result, ObjectFileLoad::Outcome::Loaded);
    TestContext elf;
    ChooseMsp430(elf.ctx.state);
    // msp430_ti is read from a .out file and msp430_two from a .elf file, so both ELF extensions
    // of the file dialog are covered.
    const std::string file = kElfFiles + name + (std::string(name) == "msp430_ti" ? ".out" : ".elf");
    const ObjectFileLoad load = Load(elf, file);
    ASSERT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded) << load.Error;
    EXPECT_TRUE(elf.prompter.Boxes().empty());
    EXPECT_EQ(LoadedOf(elf.ctx), LoadedOf(hex.ctx));
    // FileCrc32 is taken over the raw bytes of each file, so the ELF file and its HEX text differ
    // here even though the images match.
    EXPECT_NE(elf.ctx.state.FileCrc32, hex.ctx.state.FileCrc32);
    EXPECT_EQ(elf.ctx.state.ImageLoaded, 1);
    // An empty refusal text means the loaded image may be programmed.
    EXPECT_EQ(ImageRefusalText(elf.ctx), "");
  }
  // The zero-filled rest of a segment is not programmed: RAM stays erased.
  TestContext t;
  ChooseMsp430(t.ctx.state);
  ASSERT_EQ(Load(t, kElfFiles + "msp430_ti.out").Result, ObjectFileLoad::Outcome::Loaded);
  EXPECT_TRUE(std::all_of(&t.ctx.images.MainImage[0x200], &t.ctx.images.MainImage[0x400],
                          [](uint8_t b) { return b == 0xFF; }));
  // No byte of the zero fill is written, so the file range spans only the flash bytes, 0xC000 to
  // 0xFFFF, and not the RAM addresses from 0x200.
  EXPECT_EQ(t.ctx.state.FileRangeStart, 0xC000u);
  EXPECT_EQ(t.ctx.state.FileRangeEnd, 0xFFFFu);
}

// One refused file: File is relative to the ELF folder, Mspm0 chooses the chip family and with it
// the image loaded first, and Text is the English message expected in the result, the panel and
// the box.
struct Refusal {
  const char* File;
  bool Mspm0;
  const char* Text;
};

class ElfRefusals : public ::testing::TestWithParam<Refusal> {};

// A valid HEX file of the chosen family is loaded and snapshotted first; the refused file must
// then change neither images, checksums, file CRC, loaded flag nor file name, and must report its
// reason once in the panel and once in a new message box.
TEST_P(ElfRefusals, NameTheReasonAndKeepTheLoadedImage) {
  const Refusal& refusal = GetParam();
  TestContext t;
  // English messages, so the texts of the parameter table match; without this the refusal comes in
  // Chinese, as ChineseRefusalNamesTheMachine shows.
  t.ctx.state.LangEnglish = 1;
  if (refusal.Mspm0) {
    ChooseMspm0(t.ctx.state);
    ASSERT_EQ(Load(t, kObjFiles + "mspm0_objcopy.hex").Result, ObjectFileLoad::Outcome::Loaded);
  } else {
    ChooseMsp430(t.ctx.state);
    ASSERT_EQ(Load(t, kElfFiles + "msp430_two.hex").Result, ObjectFileLoad::Outcome::Loaded);
  }
  const Loaded before = LoadedOf(t.ctx);
  const uint32_t crcBefore = t.ctx.state.FileCrc32;
  // Boxes are counted before the refused load so that exactly one new box can be checked.
  const size_t boxes = t.prompter.Boxes().size();

  const ObjectFileLoad load = Load(t, kElfFiles + refusal.File);
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Refused);
  EXPECT_EQ(load.Error, refusal.Text);
  ASSERT_FALSE(t.ctx.panel.Lines().empty());
  // The panel line carries a prefix before the message, so only its end is compared.
  EXPECT_TRUE(t.ctx.panel.Lines().back().ends_with(refusal.Text)) << t.ctx.panel.Lines().back();
  ASSERT_EQ(t.prompter.Boxes().size(), boxes + 1);
  EXPECT_EQ(t.prompter.Boxes().back().Text, refusal.Text);
  EXPECT_EQ(LoadedOf(t.ctx), before);
  EXPECT_EQ(t.ctx.state.FileCrc32, crcBefore);
  EXPECT_EQ(t.ctx.state.ImageLoaded, 1);
  // The file name still names the earlier, loaded file.
  EXPECT_EQ(t.ctx.state.ObjFileName, refusal.Mspm0 ? "mspm0_objcopy.hex" : "msp430_two.hex");
}

// One instance per refusal reason: a 64-bit file and a COFF file get the same text, the machine
// check is tried both ways (x86 or ARM files with an MSP430 chip, an MSP430 file with an MSPM0
// chip), and the rest cover headers, tables and segments that run past the file or past the 32-bit
// address space.
INSTANTIATE_TEST_SUITE_P(
    EveryReason, ElfRefusals,
    ::testing::Values(
        Refusal{"refused/elf64.elf", false, "Not a 32-bit ELF file; nothing loaded!"},
        Refusal{"refused/coff.out", false, "Not a 32-bit ELF file; nothing loaded!"},
        Refusal{"refused/big_endian.elf", false,
                "The ELF file is big-endian; only little-endian files load. Nothing loaded!"},
        Refusal{"refused/x86.elf", false,
                "The ELF file is for x86; the chosen chip needs MSP430. Nothing loaded!"},
        Refusal{"refused/arm.elf", false,
                "The ELF file is for ARM; the chosen chip needs MSP430. Nothing loaded!"},
        Refusal{"msp430_two.elf", true,
                "The ELF file is for MSP430; the chosen chip needs ARM. Nothing loaded!"},
        Refusal{"refused/header_cut.elf", false,
                "The ELF header runs past the end of the file; nothing loaded!"},
        Refusal{"refused/no_loadable.elf", false, "The ELF file has no loadable segment; nothing loaded!"},
        Refusal{"refused/short_entries.elf", false,
                "The ELF program header entries are 16 bytes, fewer than 32; nothing loaded!"},
        Refusal{"refused/table_past_end.elf", false,
                "The ELF program header table runs past the end of the file; nothing loaded!"},
        Refusal{"refused/segment_past_end.elf", false,
                "Segment 0 of the ELF file runs past the end of the file; nothing loaded!"},
        Refusal{"refused/segment_wraps.elf", false,
                "Segment 0 of the ELF file runs past address 0xFFFFFFFF; nothing loaded!"},
        Refusal{"refused/segments_exceed_file.elf", false,
                "The loadable segments of the ELF file add up to more than the file; nothing loaded!"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      // Instances are named by file stem, so refused/segment_wraps.elf gives segment_wraps; every
      // stem in the table differs, as gtest needs unique instance names.
      return std::filesystem::path(info.param.File).stem().string();
    });

// A file one byte over kElfFileLimit is refused with the 64 MiB message on its size alone; its
// content, only a resized empty file, never decides the outcome.
TEST(ElfReader, FileAboveTheLimitIsNotRead) {
  TempFolder folder;
  const std::string path = folder.Write("huge.elf", "");
  std::filesystem::resize_file(path, kElfFileLimit + 1);  // sparse: no disk space taken
  TestContext t;
  t.ctx.state.LangEnglish = 1;
  ChooseMsp430(t.ctx.state);
  const ObjectFileLoad load = Load(t, path);
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::Refused);
  EXPECT_EQ(load.Error, "The ELF file is larger than 64 MiB; nothing loaded!");
}

// Without LangEnglish the refusal comes in Chinese, still naming the file's machine and the one
// the chip needs.
TEST(ElfReader, ChineseRefusalNamesTheMachine) {
  TestContext t;
  ChooseMsp430(t.ctx.state);
  const ObjectFileLoad load = Load(t, kElfFiles + "refused/x86.elf");
  EXPECT_EQ(load.Error, "ELF 文件的机器类型是 x86，所选芯片需要 MSP430，未加载！");
}

// Bytes at 0x0200 to 0x023F lie in no memory of the chosen chip; they do not stop the load but are
// listed in OutsideChip and make the refusal text non-empty, so the image cannot be programmed.
TEST(ElfReader, DataOutsideTheChipLoadsListedAndRefusedForProgramming) {
  TestContext t;
  ChooseMsp430(t.ctx.state);
  const ObjectFileLoad load = Load(t, kElfFiles + "msp430_outside.elf");
  ASSERT_EQ(load.Result, ObjectFileLoad::Outcome::Loaded) << load.Error;
  EXPECT_EQ(load.OutsideChip, (std::vector<AddressRange>{{0x0200, 0x023F}}));
  EXPECT_NE(ImageRefusalText(t.ctx), "");
}

// A name with none of the listed extensions is read by what the file holds;
// an ELF file is read as one whatever its name.
TEST(ObjectFormat, UnlistedExtensionsAreReadByContent) {
  // Source is a fixture known to load; Name is the file name its copy gets.
  struct Case {
    std::string Source;
    const char* Name;
  };
  const std::vector<Case> cases{
      {kObjFiles + "msp430_f1.hex", "app.dat"},    {kObjFiles + "msp430_f1.s19", "app.srec"},
      {kObjFiles + "msp430_f1.s19", "app.mot"},    {kObjFiles + "msp430_f1.txt", "app"},
      {kElfFiles + "msp430_two.elf", "app.elf32"}, {kElfFiles + "msp430_two.elf", "app.bin"},
      {kElfFiles + "msp430_two.elf", "app.axf"}};
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestContext original;
    ChooseMsp430(original.ctx.state);
    // The fixture under its own name gives the expected images and checksums.
    ASSERT_EQ(Load(original, c.Source).Result, ObjectFileLoad::Outcome::Loaded);
    const std::string copy = folder.PathOf(c.Name);
    // Only the name changes, so a copy that loads to the same images and checksums had its reader
    // chosen by content.
    std::filesystem::copy_file(c.Source, copy, std::filesystem::copy_options::overwrite_existing);
    TestContext renamed;
    ChooseMsp430(renamed.ctx.state);
    ASSERT_EQ(Load(renamed, copy).Result, ObjectFileLoad::Outcome::Loaded);
    EXPECT_EQ(LoadedOf(renamed.ctx), LoadedOf(original.ctx));
  }
  TestContext t;
  ChooseMsp430(t.ctx.state);
  // A text file that matches no format is refused as an invalid file format, and the panel ends
  // with the Chinese text for it, the default language.
  const ObjectFileLoad load = Load(t, folder.Write("notes.dat", "Project notes\r\n"));
  EXPECT_EQ(load.Result, ObjectFileLoad::Outcome::RefusedExtension);
  EXPECT_TRUE(t.ctx.panel.Lines().back().ends_with(ChineseOf(TextId::InvalidFileFormat)));
}

}  // namespace
}  // namespace quorlin
