/*
 * Tests how MSPM0 NONMAIN configuration data is handled: the default bytes each chip group starts
 * with, the view rebuild that checks and repairs the BCR and BSL CRC32 fields, the panel lines it
 * writes, the read-protection request and the bounds of the view. Each test first calls
 * ChooseChip, which fills the state fields and writes the defaults, and only then calls
 * ShowNonmainView or WriteReadProtectionRequest. A repair can be seen in two ways: the stored
 * little-endian field equals Crc32Ti over its block, and, outside command-line mode, a box with
 * one of the two repair texts is recorded by the scripted prompter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/checksums.h"
#include "image/nonmain.h"
#include "ops/memory_views.h"
#include "ops/nonmain_view.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"

namespace quorlin {
namespace {

// Box texts recorded when a stored CRC field does not match its block; the tests compare the
// recorded boxes with these, in order.
const std::string kBcrRepair = "NONMAIN BCR CRC Data Error!, Re-Set CRC Data!";
const std::string kBslRepair = "NONMAIN BSL CRC Data Error!, Re-Set CRC Data!";

// Reads a little-endian 32-bit field from NonmainImage, so bytes C3 DA 79 18 at 0x5C give
// 0x1879DAC3. The top byte is cast first so the shift by 24 is done unsigned.
uint32_t Long(const Images& images, uint32_t offset) {
  const auto& b = images.NonmainImage;
  return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
         (static_cast<uint32_t>(b[offset + 3]) << 24);
}

class NonmainTest : public ::testing::Test {
 protected:
  // Builds a new Context for each test; DefaultsByGroupAndFirstRebuild calls this again so that
  // each table case starts from fresh state.
  void SetUp() override { ctx_ = std::make_unique<Context>(prompter_, clock_, MakeMemoryPorts()); }

  // The chip fields that the MSPM0 family rule sets, and the defaults it writes.
  void ChooseChip(const std::string& name) {
    AppState& s = ctx_->state;
    s.ChipName = name;
    s.IsMSPM0 = 1;
    s.FamilyCode = 0xE0;
    s.ChipVariant = (name.starts_with("MSPM0L122") || name.starts_with("MSPM0L222")) ? 0x80 : 0x00;
    s.InfoSegCount = name.starts_with("MSPM0C11") ? 2 : 4;
    s.InfoFlashStart = 0x41C00000;
    s.InfoFlashEnd = s.InfoFlashStart + s.InfoSegCount * 128 - 1;
    NonmainDefaults(ctx_->images, name);
  }

  // The recorded box texts in the order they were shown, ready to compare with a case's expected
  // list.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : prompter_.Boxes()) texts.push_back(box.Text);
    return texts;
  }

  const std::vector<std::string>& Lines() const { return ctx_->panel.Lines(); }

  ScriptedPrompter prompter_;
  FixedClock clock_;
  std::unique_ptr<Context> ctx_;
};

TEST_F(NonmainTest, DefaultsByGroupAndFirstRebuild) {
  struct Case {
    const char* chip;
    NonmainGroup group;
    std::vector<uint8_t> first16;
    uint32_t bcrField;
    std::string bcrLine;
    std::vector<std::string> boxes;
    bool bslLine;
    // Byte 0x104 shows whether BSL configuration defaults were written at all; group C keeps 0xFF
    // there.
    uint8_t byte0x104;  // inside the BSL configuration defaults
  };
  const std::vector<Case> cases{
      {"MSPM0G3507",
       NonmainGroup::G,
       {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF},
       0x5C,
       "> NONMAIN BCR Configuration CRC32 = 0x1879DAC3",
       {kBslRepair},
       true,
       0x16},
      {"MSPM0C1104",
       NonmainGroup::C,
       {0x03, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       0x5C,
       "> NONMAIN BCR Configuration CRC32 = 0x4540FCDF",
       {},
       false,
       0xFF},
      {"MSPM0L1306",
       NonmainGroup::Other,
       {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF},
       0x5C,
       "> NONMAIN BCR Configuration CRC32 = 0x1879DAC3",
       {kBslRepair},
       true,
       0x17},
      {"MSPM0L2228",
       NonmainGroup::L,
       {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF},
       0xB4,
       "> NONMAIN BCR Configuration CRC32 = 0x82C909B4",
       {kBcrRepair, kBslRepair},  // neither default field of group L matches its block
       true,
       0x17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chip);
    // Replacing the context and then the prompter clears the recorded boxes, so each case counts
    // only the boxes from its own rebuild.
    SetUp();
    prompter_ = ScriptedPrompter();
    EXPECT_EQ(NonmainGroupOfName(c.chip), c.group);
    ChooseChip(c.chip);
    EXPECT_TRUE(std::equal(c.first16.begin(), c.first16.end(), ctx_->images.NonmainImage.begin()));
    EXPECT_EQ(ctx_->images.NonmainImage[0x104], c.byte0x104);
    // The last byte of the image, at offset 0x3FFF, keeps its 0xFF.
    EXPECT_EQ(ctx_->images.NonmainImage[0x3FFF], 0xFF);
    ShowNonmainView(*ctx_);
    EXPECT_EQ(Lines().at(1), c.bcrLine);
    EXPECT_EQ(BoxTexts(), c.boxes);
    // Whether or not it was repaired, the BCR field must now hold the CRC of every byte before it,
    // at 0x5C or at 0xB4 depending on the group.
    EXPECT_EQ(Long(ctx_->images, c.bcrField), Crc32Ti(ctx_->images.NonmainImage, 0, c.bcrField - 1));
    // Group C writes no BSL line, so a C chip has something else at index 2.
    EXPECT_EQ(Lines().at(2).starts_with("> NONMAIN BSL Configuration CRC32 = 0x"), c.bslLine);
    if (c.bslLine) {
      // The BSL field at 0x154 covers 0x100 to 0x153.
      EXPECT_EQ(Long(ctx_->images, 0x154), Crc32Ti(ctx_->images.NonmainImage, 0x100, 0x153));
    }
  }
}

TEST_F(NonmainTest, GroupGPanelLinesAndControls) {
  ChooseChip("MSPM0G3507");
  // These controls are set to the opposite of what the rebuild leaves, so the later checks show
  // that the rebuild set them.
  ctx_->controls.ChkBoxEnInfoEP.Checked = true;
  ctx_->controls.ChkBoxEnInfoEP.Enabled = false;
  ctx_->controls.InfoFlash.Visible = false;
  ShowNonmainView(*ctx_);

  const uint32_t bsl = Crc32Ti(ctx_->images.NonmainImage, 0x100, 0x153);
  const uint32_t all = Crc32Ti(ctx_->images.NonmainImage, 0, 0x1FF);
  char bslLine[80], allLine[80], accLine[80];
  std::snprintf(bslLine, sizeof bslLine, "> NONMAIN BSL Configuration CRC32 = 0x%08X", bsl);
  std::snprintf(allLine, sizeof allLine, "> All NONMAIN Data CRC32 AccChkSum = 0x%08X", all);
  std::snprintf(accLine, sizeof accLine, "> All NONMAIN Data ACC/CRC AccChkSum = 0x%04X/0x%04X.",
                ctx_->state.NonmainAcc16, ctx_->state.NonmainCrc16);
  // Exactly six lines: a blank one, the BCR, BSL and whole-block CRC32 lines, the 16-bit sum and
  // CRC line, and a closing blank one.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "> NONMAIN BCR Configuration CRC32 = 0x1879DAC3", bslLine,
                                               allLine, accLine, ""}));
  EXPECT_NE(bsl, 0x0F7DF416u);  // the G default field was wrong and has been replaced
  // A 512-byte NONMAIN of 0xFF apart from the defaults: its byte sum is easy to check.
  uint32_t sum = 0;
  // The 16-bit sum is the byte total of the first 512 bytes with its upper bits dropped.
  for (int i = 0; i < 512; ++i) sum += ctx_->images.NonmainImage[i];
  EXPECT_EQ(ctx_->state.NonmainAcc16, static_cast<uint16_t>(sum));

  EXPECT_TRUE(ctx_->controls.ChkBoxEnInfoEP.Enabled);
  EXPECT_FALSE(ctx_->controls.ChkBoxEnInfoEP.Checked);
  EXPECT_FALSE(ctx_->controls.CheckBoxFuse.Checked);
  EXPECT_TRUE(ctx_->controls.InfoFlash.Visible);
  EXPECT_EQ(ctx_->controls.InfoViewer.RowCount, 32);

  // A second rebuild finds nothing to repair.
  ShowNonmainView(*ctx_);
  // The one box is the BSL repair made by the first rebuild; the second rebuild adds none.
  EXPECT_EQ(prompter_.Boxes().size(), 1u);
}

TEST_F(NonmainTest, GroupLKeepsItsCrcAt0xB4) {
  ChooseChip("MSPM0L2228");
  ASSERT_EQ(NonmainGroupOfName("MSPM0L2228"), NonmainGroup::L);
  ShowNonmainView(*ctx_);
  // Changing a byte inside 0..0xB3 makes the stored group L field stale, so the next rebuild must
  // repair it and show a box.
  ctx_->images.NonmainImage[0x10] = 0x12;  // an edit inside the BCR block
  const size_t boxesBefore = prompter_.Boxes().size();
  ShowNonmainView(*ctx_);
  EXPECT_EQ(BoxTexts().at(boxesBefore), kBcrRepair);
  EXPECT_EQ(Long(ctx_->images, 0xB4), Crc32Ti(ctx_->images.NonmainImage, 0, 0xB3));
  // The G-style field at 0x5C is still erased, which shows that group L writes only at 0xB4.
  EXPECT_EQ(Long(ctx_->images, 0x5C), 0xFFFFFFFFu);  // not the field of this group
}

TEST_F(NonmainTest, EditInsideBcrIsRepairedQuietlyInCommandLineMode) {
  ChooseChip("MSPM0G3507");
  // Command-line mode still repairs the field but records no box.
  ctx_->state.CmdLineMode = 1;
  ctx_->images.NonmainImage[0x10] = 0x00;
  ShowNonmainView(*ctx_);
  EXPECT_TRUE(prompter_.Boxes().empty());
  EXPECT_EQ(Long(ctx_->images, 0x5C), Crc32Ti(ctx_->images.NonmainImage, 0, 0x5B));
  // The field differs from the default CRC because the block no longer equals the defaults.
  EXPECT_NE(Long(ctx_->images, 0x5C), 0x1879DAC3u);
  // Even without a box, the same six panel lines are written.
  EXPECT_EQ(Lines().size(), 6u);  // the lines are written all the same
}

TEST_F(NonmainTest, ReadProtectionRequest) {
  ChooseChip("MSPM0G3507");
  ShowNonmainView(*ctx_);
  ctx_->controls.CheckBoxFuse.Checked = true;
  const size_t boxesBefore = prompter_.Boxes().size();
  WriteReadProtectionRequest(*ctx_);
  const auto& image = ctx_->images.NonmainImage;
  // With the box ticked, bytes 4 to 7 become FF FF BB AA, and the BCR CRC is then repaired with a
  // box.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 8),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xBB, 0xAA}));
  EXPECT_EQ(BoxTexts().at(boxesBefore), kBcrRepair);
  EXPECT_EQ(Long(ctx_->images, 0x5C), Crc32Ti(image, 0, 0x5B));
  EXPECT_TRUE(ctx_->controls.CheckBoxFuse.Checked);
  EXPECT_TRUE(ctx_->controls.ChkBoxEnInfoEP.Checked);

  // Unticked: debug access enabled again, and the CRC goes back to the default one.
  ctx_->controls.CheckBoxFuse.Checked = false;
  // Byte 6 is spoiled on purpose; unticking writes BB AA BB AA back over it.
  ctx_->images.NonmainImage[6] = 0x00;
  WriteReadProtectionRequest(*ctx_);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 8),
            (std::vector<uint8_t>{0xBB, 0xAA, 0xBB, 0xAA}));
  // With bytes 4 to 7 back at their defaults, the block equals the default block again, so the CRC
  // is the default value.
  EXPECT_EQ(Long(ctx_->images, 0x5C), 0x1879DAC3u);
  // Both check boxes follow the request that was written, ticked in the first half and unticked
  // here.
  EXPECT_FALSE(ctx_->controls.CheckBoxFuse.Checked);
  EXPECT_FALSE(ctx_->controls.ChkBoxEnInfoEP.Checked);
}

TEST_F(NonmainTest, SmallNonmainView) {
  ChooseChip("MSPM0C1104");
  ctx_->images.NonmainImage[0xF0] = 0x41;
  ctx_->images.NonmainImage[0xF1] = 0x7F;
  ctx_->images.NonmainImage[0xF2] = 0x80;
  ctx_->images.NonmainImage[0xF3] = 0x1F;
  ctx_->images.NonmainImage[0xF4] = 0x20;
  ShowNonmainView(*ctx_);
  // Two segments are 256 bytes, or 16 rows of 16.
  ASSERT_EQ(ctx_->controls.InfoViewer.RowCount, 16);
  EXPECT_EQ(ViewRow(ctx_->images, ctx_->controls.InfoViewer, 0).Address, "0x41C00000");
  const HexViewRow last = ViewRow(ctx_->images, ctx_->controls.InfoViewer, 15);
  EXPECT_EQ(last.Address, "0x41C000F0");
  EXPECT_EQ(last.Cells[0], "41");
  EXPECT_EQ(last.Cells[2], "80");
  EXPECT_EQ(last.Cells[15], "FF");
  // In the text column, 0x41 is 'A'; 0x7F, 0x80 and 0x1F each show as '.'; 0x20 is a space; and
  // the eleven 0xFF bytes after them are dots.
  EXPECT_EQ(last.Text, std::string("A... ") + std::string(11, '.'));
  // Offset 4 is the first 0xBB of the default bytes.
  EXPECT_EQ(ViewRow(ctx_->images, ctx_->controls.InfoViewer, 0).Cells[4], "BB");
  EXPECT_TRUE(ViewRow(ctx_->images, ctx_->controls.InfoViewer, 16).Address.empty());
}

TEST_F(NonmainTest, NothingWithoutInfoSegments) {
  ChooseChip("MSPM0G3507");
  // With zero segments the rebuild must leave the lines, the boxes and the image untouched.
  ctx_->state.InfoSegCount = 0;
  const auto before = ctx_->images.NonmainImage;
  ShowNonmainView(*ctx_);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(prompter_.Boxes().empty());
  EXPECT_EQ(ctx_->images.NonmainImage, before);
}

TEST_F(NonmainTest, BoundsFromAProjectStayInsideTheImage) {
  ChooseChip("MSPM0G3507");
  struct Case {
    uint8_t segments;
    uint32_t start, end;
    int rows;
    uint32_t last;
  };
  // Case 1: 255 segments reach past the 16 KB image, so the last offset stops at 0x3FFF and the
  // view has 16384 / 16 = 1024 rows. Case 2: the start is above the end, which also gives 0x3FFF,
  // but the view has 32 rows. Case 3: a normal four-segment range ending at 0x1FF.
  const std::vector<Case> cases{{255, 0x41C00000, 0x41C00000 + 255 * 128 - 1, 1024, 0x3FFF},
                                {4, 0x41C00200, 0x41C00000, 32, 0x3FFF},
                                {4, 0x41C00000, 0x41C001FF, 32, 0x1FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segments);
    ctx_->state.InfoSegCount = c.segments;
    ctx_->state.InfoFlashStart = c.start;
    ctx_->state.InfoFlashEnd = c.end;
    EXPECT_EQ(NonmainLastOffset(ctx_->state), c.last);
    ShowNonmainView(*ctx_);
    EXPECT_EQ(ctx_->controls.InfoViewer.RowCount, c.rows);
    // The last counted row still has an address, so no row points past the image.
    EXPECT_FALSE(ViewRow(ctx_->images, ctx_->controls.InfoViewer, c.rows - 1).Address.empty());
  }
}

}  // namespace
}  // namespace quorlin
