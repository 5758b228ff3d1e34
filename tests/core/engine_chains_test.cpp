/*
 * Runs whole command chains against simulated programmers and checks, per channel, the command
 * pairs sent, the lines posted, the gauge colour and what the simulated chip ends up holding. Each
 * test chooses a chip, loads an image, attaches programmers, sets the operator's boxes, clicks a
 * command and pumps until the channels settle. Blocks and Join build the expected list of (code,
 * parameter) pairs, so a chain reads as its steps in order: erase, one block per started 4 KB,
 * then the optional information, BSL, verify and NONMAIN steps.
 */
#include <gtest/gtest.h>

#include "engine_sim_fixture.h"
#include "ops/engine_commands.h"

namespace quorlin {
namespace {

using Commands = std::vector<std::pair<int, int>>;

// One (code, offset) pair per started 4 KB, the offset in kilobytes: Blocks(0x95, 60) gives
// offsets 0, 4, ..., 56, fifteen pairs, and a size that is no multiple of 4 still gets its last
// partial block.
Commands Blocks(int code, int kilobytes) {
  Commands blocks;
  for (int at = 0; at < kilobytes; at += 4) blocks.emplace_back(code, at);
  return blocks;
}

// Concatenates the parts in the given order, so an expected chain can be written step by step.
Commands Join(std::initializer_list<Commands> parts) {
  Commands all;
  for (const Commands& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class EngineChainsTest : public EngineSimFixture {
 protected:
  // A 128 KB MSPM0 with the test image, neither read protection nor the
  // NONMAIN write asked for (the image's own NONMAIN asks for protection).
  void PrepareMspm0(int programmers) {
    ChooseChip("MSPM0G3507xx");
    LoadFile("mspm0.txt");
    AttachProgrammers(programmers);
    ctx->controls.CheckBoxFuse.Checked = false;
    ctx->controls.ChkBoxEnInfoEP.Checked = false;
  }
};

TEST_F(EngineChainsTest, Msp430AutomaticRunWithInformationAndBslMemory) {
  ChooseChip("MSP430F149x");  // 60 KB from 0x1100, information memory 0x1000..0x10FF
  LoadFile("msp430_f1.hex");
  AttachProgrammers(1);
  ctx->controls.ChkBoxEnPrtInfoEP.Checked = true;  // program the information memory
  ctx->controls.ChkBoxEnInfoEP.Checked = true;
  ctx->state.ProgBslStep = 1;  // as a project file may set it
  AutoProg1Click(*ctx);
  Pump();

  // On the MSP430 the information and BSL writes come between main programming and the verify,
  // which is the last command of the run.
  EXPECT_EQ(SentCommands(0),
            Join({{{0x93, 0x03}}, Blocks(0x95, 60), {{0x93, 0x35}, {0x9A, 0}, {0x93, 0x07}}}));
  EXPECT_EQ(ChannelLines(0), (std::vector<std::string>{
                                 "执行芯片擦除......", "Chip has been erased!", "开始Main Flash编程......",
                                 "Main Flash Programming Success!", "Programming Info Data......",
                                 "Info Data Programming Success!", "Programming BSL Memory......",
                                 "BSL Memory Programming Success!", "Do Main Flash Verification......",
                                 "Main Flash Verification Success!", "Programming Success!"}));
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
  EXPECT_TRUE(ChipHoldsImage(0, 0x1100, 0xFFFF));
  // The information memory gets the image's information memory.
  EXPECT_TRUE(ChipHoldsImage(0, 0x1000, 0x10FF));
  // Guards the check above: if the image held only 0xFF in its information memory, a chip left at
  // 0xFF there would match it too.
  EXPECT_NE(ctx->images.MainImage[0x1000], 0xFF);
}

TEST_F(EngineChainsTest, Mspm0AutomaticRunWritesTheNonmainTheOperatorTicked) {
  PrepareMspm0(2);
  ctx->controls.ChkBoxEnInfoEP.Checked = true;  // the operator asks for the NONMAIN write
  AutoProg1Click(*ctx);
  Pump();

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // On the MSPM0 the NONMAIN write comes after the verify, with the same {0x93, 0x35} pair the
    // MSP430 run sends for its information memory.
    EXPECT_EQ(SentCommands(k), Join({{{0x93, 0x03}}, Blocks(0x95, 128), {{0x93, 0x07}, {0x93, 0x35}}}));
    EXPECT_EQ(ChannelLines(k), (std::vector<std::string>{
                                   "执行芯片擦除......", "Chip has been erased!", "开始Main Flash编程......",
                                   "Main Flash Programming Success!", "开始Main Flash数据校验......",
                                   "Main Flash Verification Success!", "写芯片NONMAIN数据......",
                                   "NONMAIN Data programming Success!!", "Auto-Program Success!"}));
    EXPECT_TRUE(ChipHoldsImage(k, 0, 128 * 1024 - 1));
    const auto nonmain = programmers[k]->Chip().Nonmain();
    // Only the first 1024 bytes of the chip's NONMAIN are compared with the image's NONMAIN.
    EXPECT_TRUE(std::equal(nonmain.begin(), nonmain.begin() + 1024, ctx->images.NonmainImage.begin()));
  }
  // Counts lines of 36 dashes on the whole panel; this two-programmer run expects exactly two.
  EXPECT_EQ(std::count(ctx->panel.Lines().begin(), ctx->panel.Lines().end(), std::string(36, '-')), 2);
}

TEST_F(EngineChainsTest, Mspm0AutomaticRunWithoutNonmainEndsAfterVerify) {
  PrepareMspm0(1);
  AutoProg1Click(*ctx);
  Pump();
  // With the NONMAIN box unticked the chain stops after the verify and ends with the general
  // success line, not the automatic-run one.
  EXPECT_EQ(SentCommands(0), Join({{{0x93, 0x03}}, Blocks(0x95, 128), {{0x93, 0x07}}}));
  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
}

TEST_F(EngineChainsTest, SingleStepCommandsEndWithoutTheRestOfTheChain) {
  PrepareMspm0(1);
  struct Case {
    void (*command)(Context&);
    Commands sent;
    std::string last;
  };
  // The cases run in order on one chip, so state carries over: the first blank check finds the
  // chip blank, the last one finds the image just programmed.
  const std::vector<Case> cases = {
      {SpdBtnEraseClick, {{0x93, 0x03}}, "Chip has been erased!"},
      {SpdBtnBlankChkClick, {{0x93, 0x05}}, "Chip is Blank!"},
      {SpdBtnProgClick, Blocks(0x95, 128), "Main Flash Programming Success!"},
      {SpdBtnVerifyClick, {{0x93, 0x07}}, "Main Flash Verification Success!"},
      {SpdBtnBlankChkClick, {{0x93, 0x05}}, "Chip is not blank!"},
  };
  for (const Case& c : cases) {
    c.command(*ctx);
    Pump();
    EXPECT_EQ(SentCommands(0), c.sent);
    EXPECT_EQ(LastLine(0), c.last);
    EXPECT_EQ(Ch(0).Busy, 0);
    EXPECT_EQ(Ch(0).AutoSequence, 0);
  }
}

TEST_F(EngineChainsTest, AFailingChannelEndsAloneWhileTheOthersFinish) {
  // Each of the four channels meets its own outcome: channel 0 runs clean, 1 fails the verify, 2
  // stops answering during programming and 3 gets a reply with a bad check.
  PrepareMspm0(4);
  programmers[1]->FailStep(sim::SimStep::Verify, 0x34);
  programmers[2]->SetFault(sim::Fault::Silent, 5);  // stops answering in the middle of programming
  programmers[3]->SetFault(sim::Fault::BadCheck, 1);
  AutoProg1Click(*ctx);
  Pump();

  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_EQ(LastLine(1), "芯片校验和不正确！");
  EXPECT_EQ(GaugeOf(1).Colour, GaugeColour::Red);
  EXPECT_EQ(LastLine(3), "数据包校验错误！");
  EXPECT_EQ(Ch(2).Busy, 1);
  // The silent channel's window is 1000 ticks: 999 leave it busy and one more times it out with a
  // red gauge.
  Tick(999);
  EXPECT_EQ(Ch(2).Busy, 1);  // every received chunk restarted its 50 s
  Tick(1);
  EXPECT_EQ(LastLine(2), "命令执行操作超时！");
  EXPECT_EQ(GaugeOf(2).Colour, GaugeColour::Red);
  // Both the finished and the timed-out channel are back at Idle, so either could start a new
  // step.
  EXPECT_EQ(Ch(0).StepState, StepCode::Idle);
  EXPECT_EQ(Ch(2).StepState, StepCode::Idle);
}

TEST_F(EngineChainsTest, ReadProtectedChipNeedsADssmMassErase) {
  PrepareMspm0(1);
  ctx->controls.CheckBoxFuse.Checked = true;  // read protection: NONMAIN with debug access disabled
  // The image's own NONMAIN leaves no way back but a DSSM command of this
  // programmer: the operator confirms the question.
  prompter.QueueBoxAnswer(BoxAnswer::Yes);
  AutoProg1Click(*ctx);
  Pump();
  // A Yes/No question was shown before the protecting write; the queued Yes lets the chain go on.
  EXPECT_TRUE(std::any_of(prompter.Boxes().begin(), prompter.Boxes().end(),
                          [](const ShownBox& box) { return box.Buttons == BoxButtons::YesNo; }));
  const Commands sent = SentCommands(0);
  ASSERT_FALSE(sent.empty());
  // The NONMAIN write that sets the protection is the run's last command.
  EXPECT_EQ(sent.back(), std::make_pair(0x93, 0x35));
  EXPECT_EQ(LastLine(0), "Auto-Program Success!");
  EXPECT_EQ(programmers[0]->Chip().GetProtection(), sim::Protection::ReadProtected);

  ctx->controls.CheckBoxFuse.Checked = false;
  SpdBtnEraseClick(*ctx);
  Pump();
  // Once protected, a plain erase ends with the read-protection line even with the fuse box
  // unticked again.
  EXPECT_EQ(LastLine(0), "芯片已被读保护！");
  DSSMMASSERASE1Click(*ctx);
  Pump();
  // The refused erase did send its {0x93, 0x03}; the DSSM mass erase follows with {0x93, 0x9A},
  // and the blank check afterwards finds the chip blank.
  EXPECT_EQ(SentCommands(0), Commands({{0x93, 0x03}, {0x93, 0x9A}}));
  EXPECT_EQ(LastLine(0), "Command Executed Successfully!");
  SpdBtnBlankChkClick(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "Chip is Blank!");
}

TEST_F(EngineChainsTest, Msp430LockBits) {
  ChooseChip("MSP430F149x");
  LoadFile("msp430_f1.hex");
  AttachProgrammers(1);
  SpdBtnFuseClick(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "芯片FUSE未被吹断！");  // the fuse box is not ticked: nothing to blow
  ctx->controls.CheckBoxFuse.Checked = true;
  SpdBtnFuseClick(*ctx);
  Pump();
  // Both clicks sent the lock-bit pair {0x93, 0x23}: the unticked box did not stop the first one,
  // which ended with the not-blown line.
  EXPECT_EQ(SentCommands(0), Commands({{0x93, 0x23}, {0x93, 0x23}}));
  EXPECT_EQ(LastLine(0), "Fuse has been Blown!");
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
}

}  // namespace
}  // namespace quorlin
