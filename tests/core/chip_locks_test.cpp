// Locks on the chips: the MSPM0 boot configuration decoded as it will be
// sent, the notice of a setup that locks chips, the FR2x/FR4x key restored
// from a project, and the permanent-lock check before anything is sent,
// against in-process simulated programmers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine_sim_fixture.h"
#include "image/lock_facts.h"
#include "image/nonmain.h"
#include "image/project_file.h"
#include "ops/chip_locks.h"
#include "ops/chip_options.h"
#include "ops/engine_commands.h"
#include "ops/nonmain_view.h"
#include "ops/project_commands.h"
#include "ops/standalone_download.h"

namespace quorlin {
namespace {

// Object files for these tests sit in a locks folder under the directory QUORLIN_TEST_DATA_DIR
// names.
const std::string kLockData = std::string(QUORLIN_TEST_DATA_DIR) + "/locks/";
// The text of the yes/no box shown before a setup that locks chips for good; tests compare the
// last box's text with it.
const std::string kPermanentQuestion =
    "警告：此设置将永久锁定芯片，芯片将永远无法再擦除、烧写或调试！是否继续？";

// Writes word low byte first; offset + 1 must lie inside bytes.
void PutWord(std::span<uint8_t> bytes, uint32_t offset, uint16_t word) {
  bytes[offset] = static_cast<uint8_t>(word);
  bytes[offset + 1] = static_cast<uint8_t>(word >> 8);
}

// One decoding case: the NONMAIN words to overwrite, and the access levels and flags
// DecodeBootConfig must report for them.
struct DecodeCase {
  const char* name;
  const char* chip;  // its group's defaults, then the words below
  BootLayout layout;
  std::vector<std::pair<uint32_t, uint16_t>> words;
  Access debug, swd, bootloader, massErase, factoryReset;
  bool permanent, recoverable;
};

TEST(BootConfig, DecodesEachLayoutAndWhetherAWayBackRemains) {
  constexpr auto E = Access::Enabled;
  constexpr auto P = Access::Password;
  constexpr auto D = Access::Disabled;
  // Offsets are byte offsets into NonmainImage, and a field's offset depends on the layout:
  // permanent write protection sits at 0x4C on G, 0x0A on C and 0x14 on L. On G, 0xFFFE there is
  // permanent but 0x1234 is not. A G chip with debug disabled stays recoverable while factory
  // reset is enabled; C's defaults already disable bootloader and mass erase, so closing its SWD
  // port alone leaves no way back.
  const std::vector<DecodeCase> cases = {
      {"G defaults", "MSPM0G3507xx", BootLayout::G, {}, E, E, E, E, E, false, true},
      {"G password debug, no SWD port",
       "MSPM0G3507xx",
       BootLayout::G,
       {{0x04, 0xCCDD}, {0x06, 0x5566}},
       P,
       D,
       E,
       E,
       E,
       false,
       true},
      {"G write protection for ever",
       "MSPM0G3507xx",
       BootLayout::G,
       {{0x4C, 0xFFFE}},
       E,
       E,
       E,
       E,
       E,
       true,
       false},
      {"G other protection code",
       "MSPM0G3507xx",
       BootLayout::G,
       {{0x4C, 0x1234}},
       E,
       E,
       E,
       E,
       E,
       false,
       true},
      {"G no SWD port, no bootloader",
       "MSPM0G3507xx",
       BootLayout::G,
       {{0x06, 0x0000}, {0x1E, 0x0000}},
       E,
       D,
       D,
       E,
       E,
       false,
       false},
      {"G no debug, factory reset left",
       "MSPM0G3507xx",
       BootLayout::G,
       {{0x04, 0xFFFF}, {0x1E, 0}, {0x20, 0}},
       D,
       E,
       D,
       D,
       E,
       false,
       true},
      {"G no debug, no erase of any kind",
       "MSPM0G3507xx",
       BootLayout::G,
       {{0x04, 0xFFFF}, {0x1E, 0}, {0x20, 0}, {0x22, 0}},
       D,
       E,
       D,
       D,
       D,
       false,
       false},
      {"C defaults", "MSPM0C1104xx", BootLayout::C, {}, E, E, D, D, E, false, true},
      {"C write protection for ever",
       "MSPM0C1104xx",
       BootLayout::C,
       {{0x0A, 0xFFFE}},
       E,
       E,
       D,
       D,
       E,
       true,
       false},
      {"C no debug, no factory reset",
       "MSPM0C1104xx",
       BootLayout::C,
       {{0x04, 0xFFFF}, {0x08, 0}},
       D,
       E,
       D,
       D,
       D,
       false,
       false},
      {"C no SWD port: no bootloader to fall back on",
       "MSPM0C1104xx",
       BootLayout::C,
       {{0x06, 0}},
       E,
       D,
       D,
       D,
       E,
       false,
       false},
      {"L defaults", "MSPM0L1228xx", BootLayout::L, {}, E, E, E, E, E, false, true},
      {"L write protected", "MSPM0L1228xx", BootLayout::L, {{0x14, 0xFFFF}}, E, E, E, E, E, true, false},
      {"L no debug, mass erase left",
       "MSPM0L1228xx",
       BootLayout::L,
       {{0x04, 0xFFFF}, {0x1E, 0}, {0x22, 0}},
       D,
       E,
       D,
       E,
       D,
       false,
       true},
      {"L no debug, no erase of any kind",
       "MSPM0L1228xx",
       BootLayout::L,
       {{0x04, 0xFFFF}, {0x1E, 0}, {0x20, 0}, {0x22, 0}},
       D,
       E,
       D,
       D,
       D,
       false,
       false},
  };
  for (const DecodeCase& k : cases) {
    SCOPED_TRACE(k.name);
    auto images = std::make_unique<Images>();
    // Defaults for the chip's group go in first, so each case lists only the words it changes.
    NonmainDefaults(*images, k.chip);
    for (const auto& [offset, word] : k.words) PutWord(images->NonmainImage, offset, word);
    const BootConfig c = DecodeBootConfig(images->NonmainImage, k.layout);
    EXPECT_EQ(c.DebugAccess, k.debug);
    EXPECT_EQ(c.SwdPort, k.swd);
    EXPECT_EQ(c.Bootloader, k.bootloader);
    EXPECT_EQ(c.MassErase, k.massErase);
    EXPECT_EQ(c.FactoryReset, k.factoryReset);
    EXPECT_EQ(c.WriteProtectPermanent, k.permanent);
    EXPECT_EQ(c.Recoverable, k.recoverable);
  }
}

TEST(BootConfig, LayoutFollowsTheChip) {
  AppState s;
  s.ChipName = "MSPM0G3507xx";
  // MSPM0L1306 gets the G layout by name alone, while the L1228 case sets ChipVariant before it
  // expects L.
  EXPECT_EQ(BootLayoutOf(s), BootLayout::G);
  s.ChipName = "MSPM0L1306xx";
  EXPECT_EQ(BootLayoutOf(s), BootLayout::G);
  s.ChipName = "MSPM0C1104xx";
  EXPECT_EQ(BootLayoutOf(s), BootLayout::C);
  s.ChipName = "MSPM0L1228xx";
  s.ChipVariant = kVariantMspm0L122;
  EXPECT_EQ(BootLayoutOf(s), BootLayout::L);
}

class ChipLocksTest : public EngineSimFixture {
 protected:
  void Load(const std::string& name) {
    // A fatal assertion in this void helper ends only the helper, so the test goes on after a
    // failed load.
    ASSERT_EQ(LoadObjectFileAt(*ctx, kLockData + name, kReadPastBadLines).Result,
              ObjectFileLoad::Outcome::Loaded);
  }
  bool PanelHas(const std::string& text) const {
    // Panel lines carry a time stamp in front, so matches go by the ending.
    return std::any_of(ctx->panel.Lines().begin(), ctx->panel.Lines().end(),
                       [&](const std::string& line) { return line.ends_with(text); });
  }
  size_t QuestionsAsked() const {
    // Boxes pile up over a whole test, so later checks compare totals or differences from a count
    // taken earlier.
    return static_cast<size_t>(std::count_if(prompter.Boxes().begin(), prompter.Boxes().end(),
                                             [](const auto& b) { return b.Buttons == BoxButtons::YesNo; }));
  }
  // Saves the loaded setup as a project and loads it back into this context.
  void SaveAndLoadProject() {
    // The panel is cleared before loading so later checks see only the lines the load posts.
    const std::string path = ctx->state.ProgramDir + "setup.POV";
    ASSERT_TRUE(SaveProjectToPath(*ctx, path));
    ctx->panel.Clear();
    ASSERT_EQ(LoadProjectFromPath(*ctx, path).Result, kProjectOk);
  }
  // True when the simulated programmer's main memory holds the key lock signature.
  bool ChipHasKey(int channel) const { return HasKeyLockSignature(programmers[channel]->Chip().Main()); }
};

TEST_F(ChipLocksTest, Fr2ProjectSavedWithoutALockNeverWritesTheSignature) {
  ChooseChip("MSP430FR2433");
  Load("fr2433_plain.txt");
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::None);
  SaveAndLoadProject();
  // The fuse box stays clear after the round trip because the image holds no signature.
  EXPECT_FALSE(ctx->controls.CheckBoxFuse.Checked);
  EXPECT_FALSE(PanelHas("the chips programmed will be locked!") ||
               PanelHas("注意：目标在0xFF80处写入JTAG锁定签名，烧写后的芯片将被锁定！"));
  AttachProgrammers(1);
  AutoProg1Click(*ctx);
  Pump();
  SpdBtnFuseClick(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "芯片FUSE未被吹断！");
  // After a full run and a fuse click, neither the chip nor the main image holds the signature.
  EXPECT_FALSE(ChipHasKey(0));
  EXPECT_FALSE(HasKeyLockSignature(ctx->images.MainImage));
}

TEST_F(ChipLocksTest, Fr2ImageWithTheSignatureSaysItLocksAndKeepsItsBox) {
  ChooseChip("MSP430FR2433");
  Load("fr2433_signature.txt");
  EXPECT_TRUE(PanelHas("注意：目标在0xFF80处写入JTAG锁定签名，烧写后的芯片将被锁定！"));
  SaveAndLoadProject();
  // The box comes back ticked after loading because the image carries the signature.
  EXPECT_TRUE(ctx->controls.CheckBoxFuse.Checked);
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::KeySignature);
  // The key can be lifted again: no question before the run.
  AttachProgrammers(1);
  AutoProg1Click(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_TRUE(ChipHasKey(0));
  EXPECT_EQ(QuestionsAsked(), 0u);
}

TEST_F(ChipLocksTest, Msp430FuseIsAskedOnceWhenTickedAndByProjects) {
  ChooseChip("MSP430F5529");
  Load("f5529_info.txt");
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::None);
  ctx->controls.CheckBoxFuse.Checked = true;
  CheckBoxFuseClick(*ctx);  // no answer queued: the default No
  EXPECT_EQ(QuestionsAsked(), 1u);
  EXPECT_EQ(prompter.Boxes().back().Text, kPermanentQuestion);
  // Answering No unticks the box again.
  EXPECT_FALSE(ctx->controls.CheckBoxFuse.Checked);

  ctx->controls.CheckBoxFuse.Checked = true;
  prompter.QueueBoxAnswer(BoxAnswer::Yes);
  CheckBoxFuseClick(*ctx);
  EXPECT_TRUE(ctx->controls.CheckBoxFuse.Checked);
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::Fuse);

  // A project that holds the fuse asks again when loaded; Yes keeps it and the panel says so.
  prompter.QueueBoxAnswer(BoxAnswer::Yes);
  // The queued Yes answers the question the project load asks; the total goes from 2 to 3 because
  // the No and the Yes above were the first two.
  SaveAndLoadProject();
  EXPECT_EQ(QuestionsAsked(), 3u);
  EXPECT_TRUE(ctx->controls.CheckBoxFuse.Checked);
  EXPECT_TRUE(PanelHas("注意：已选择吹熔丝，烧写后的芯片将被永久锁定！"));

  // Confirmed in the window: the fuse goes out without another question.
  AttachProgrammers(1);
  SpdBtnFuseClick(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "Fuse has been Blown!");
  // Still 3: once the box is confirmed, the fuse click asks nothing.
  EXPECT_EQ(QuestionsAsked(), 3u);
}

TEST_F(ChipLocksTest, WithNoBoxToWaitTheFuseNeedsThePermission) {
  ChooseChip("MSP430F5529");
  Load("f5529_info.txt");
  AttachProgrammers(2);
  // CmdLineMode 1 shows no boxes, so the tick stands without a question and permission can come
  // only from LockPolicy.
  ctx->state.CmdLineMode = 1;
  ctx->controls.CheckBoxFuse.Checked = true;
  CheckBoxFuseClick(*ctx);  // no box in this mode
  EXPECT_TRUE(ctx->controls.CheckBoxFuse.Checked);
  // With the fuse box ticked, each of these clicks is refused and neither port gets any bytes.
  for (void (*click)(Context&) : {SpdBtnFuseClick, SpdBtnProgClick, AutoProg1Click, SpdBtnDownLoadClick}) {
    ctx->panel.Clear();
    click(*ctx);
    EXPECT_TRUE(
        PanelHas("已拒绝：此操作将永久锁定芯片，需用 --allow-permanent-lock 允许；未向编程器发送任何命令。"));
    EXPECT_TRUE(Port(0).TakeSent().empty());
    EXPECT_TRUE(Port(1).TakeSent().empty());
  }
  // Verify only reads, so the ticked fuse does not stop it and bytes go out.
  SpdBtnVerifyClick(*ctx);  // reads only
  EXPECT_FALSE(Port(0).TakeSent().empty());
  Pump();
  // With the policy set to Allow the fuse goes out, and no box is ever shown.
  ctx->state.LockPolicy = PermanentLockPolicy::Allow;
  SpdBtnFuseClick(*ctx);
  Pump();
  EXPECT_EQ(LastLine(1), "Fuse has been Blown!");
  EXPECT_EQ(QuestionsAsked(), 0u);
}

struct GuardCase {
  const char* chip;
  const char* file;
  bool recoverable;
};

// Each file loads a NONMAIN setup for its chip; recoverable is what BootConfigAsSent must report
// for it.
const GuardCase kGuardCases[] = {
    {"MSPM0G3507xx", "mspm0g_recoverable.txt", true},
    {"MSPM0G3507xx", "mspm0g_protect_forever.txt", false},
    {"MSPM0G3507xx", "mspm0g_no_debug_no_erase.txt", false},
    {"MSPM0C1104xx", "mspm0c_recoverable.txt", true},
    {"MSPM0C1104xx", "mspm0c_protect_forever.txt", false},
    {"MSPM0C1104xx", "mspm0c_no_debug_no_reset.txt", false},
};

TEST_F(ChipLocksTest, NonmainWithNoWayBackIsSentOnlyWhenConfirmed) {
  for (const GuardCase& k : kGuardCases) {
    SCOPED_TRACE(k.file);
    ChooseChip(k.chip);
    Load(k.file);
    AttachProgrammers(1);
    Port(0).TakeSent();  // what the case before sent
    // Questions from earlier cases stay counted, so this case measures from here.
    const size_t before = QuestionsAsked();
    EXPECT_EQ(BootConfigAsSent(ctx->controls, ctx->images, ctx->state).Recoverable, k.recoverable);

    // Window: the question, answered No by default; nothing is sent.
    SpdBtnWtNoMAClick(*ctx);
    // A recoverable setup goes out with no question and the case ends after Pump; for an
    // unrecoverable one the question is asked and the default No sends nothing.
    EXPECT_EQ(QuestionsAsked() - before, k.recoverable ? 0u : 1u);
    EXPECT_EQ(Port(0).TakeSent().empty(), !k.recoverable);
    Pump();
    if (k.recoverable) continue;
    EXPECT_TRUE(PanelHas("已取消：未向编程器发送任何命令。"));

    // The automatic chain that ends with the NONMAIN write asks first too.
    ctx->controls.ChkBoxEnInfoEP.Checked = true;
    AutoProg1Click(*ctx);
    EXPECT_TRUE(Port(0).TakeSent().empty());

    // Quiet mode: refused without a box.
    ctx->state.CmdLineMode = 1;
    SpdBtnWtNoMAClick(*ctx);
    EXPECT_TRUE(Port(0).TakeSent().empty());
    // Two questions in all, from the window click and the chain; quiet mode adds none.
    EXPECT_EQ(QuestionsAsked() - before, 2u);

    ctx->state.CmdLineMode = 0;
    // With Yes queued the write goes out, and the first 0x60 bytes on the simulated chip match the
    // image.
    prompter.QueueBoxAnswer(BoxAnswer::Yes);
    SpdBtnWtNoMAClick(*ctx);
    Pump();
    EXPECT_EQ(LastLine(0), "NONMAIN Data programming Success!!");
    const auto sent = programmers[0]->Chip().Nonmain();
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 0x60, ctx->images.NonmainImage.begin()));
  }
}

TEST_F(ChipLocksTest, RecoverableReadProtectionPassesWithoutAQuestion) {
  ChooseChip("MSPM0G3507xx");
  Load("mspm0g_recoverable.txt");
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::None);
  ctx->controls.CheckBoxFuse.Checked = true;  // "Diable SWD": factory reset stays enabled
  // Ticking the box alone makes the setup a NONMAIN lock with debug disabled, yet it stays
  // recoverable.
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::Nonmain);
  const BootConfig c = BootConfigAsSent(ctx->controls, ctx->images, ctx->state);
  EXPECT_EQ(c.DebugAccess, Access::Disabled);
  EXPECT_TRUE(c.Recoverable);
  // In quiet mode a recoverable lock needs no permission, so the chain runs to success and leaves
  // the simulated chip read-protected.
  ctx->state.CmdLineMode = 1;
  AttachProgrammers(1);
  AutoProg1Click(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "Auto-Program Success!");
  EXPECT_EQ(programmers[0]->Chip().GetProtection(), sim::Protection::ReadProtected);
}

TEST_F(ChipLocksTest, ObjectFileThatLocksChipsSaysSoOnce) {
  ChooseChip("MSPM0G3507xx");
  Load("mspm0g_no_debug_no_erase.txt");
  EXPECT_EQ(LockOfSetup(ctx->controls, ctx->images, ctx->state), ChipLock::Nonmain);
  // The notice is counted exactly once, so loading posts it without a duplicate.
  EXPECT_EQ(std::count(ctx->panel.Lines().begin(), ctx->panel.Lines().end(),
                       "> 14:03:22 注意：NONMAIN配置关闭芯片的调试访问或SWD端口，烧写后的芯片将被锁定！"),
            1);
  // PostLockNotice writes in the language in force, so setting LangEnglish gives the English
  // notice.
  ctx->state.LangEnglish = 1;
  ctx->panel.Clear();
  PostLockNotice(*ctx);
  EXPECT_EQ(ctx->panel.Lines().back(),
            "> 14:03:22 Note: the NONMAIN configuration disables debug access or the SWD port: the chips "
            "programmed will be locked!");
}

// The information memory that a run erases is written again from the file;
// the protected segment changes only with its own box.
TEST_F(ChipLocksTest, InformationMemoryIsProgrammedAndTheProtectedSegmentKept) {
  ChooseChip("MSP430F5529");
  Load("f5529_info.txt");
  EXPECT_TRUE(ctx->controls.ChkBoxEnInfoEP.Checked);  // the file holds information data
  // With this box clear the run leaves 0x19C0 to 0x19FF out.
  ctx->controls.ChkBoxEnPrtInfoEP.Checked = false;
  AttachProgrammers(1);
  const auto chip = programmers[0]->Chip().Main();
  // Marking that segment on the simulated chip first shows the run left it: 0x1800 to 0x19BF take
  // the file, and 0x19C0 to 0x19FF still read 0xA5.
  std::fill(chip.begin() + 0x19C0, chip.begin() + 0x1A00, uint8_t{0xA5});  // calibration data
  AutoProg1Click(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_TRUE(ChipHoldsImage(0, 0x1800, 0x19BF));
  EXPECT_TRUE(std::all_of(chip.begin() + 0x19C0, chip.begin() + 0x1A00, [](uint8_t b) { return b == 0xA5; }));

  // With the box ticked, the whole range 0x1800 to 0x19FF is written from the image.
  ctx->controls.ChkBoxEnPrtInfoEP.Checked = true;
  AutoProg1Click(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_TRUE(ChipHoldsImage(0, 0x1800, 0x19FF));
}

}  // namespace
}  // namespace quorlin
