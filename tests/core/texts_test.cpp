// The core's texts: one table with both forms of every text, no Chinese
// literal outside it, and the English choice reaching every panel line and
// every control.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/control_registry.h"
#include "app/option_clicks.h"
#include "ops/engine_commands.h"
#include "ops/object_file_load.h"
#include "state/control_texts.h"
#include "state/texts.h"
#include "test_context.h"
#include "transfer_fixture.h"

namespace quorlin {
namespace {

// Han characters, CJK punctuation and the full-width forms.
bool HasCjk(std::string_view text) {
  // Walks the string one UTF-8 sequence at a time, rebuilding each code point and testing it
  // against the Han, CJK punctuation and full-width ranges.
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The sequence length comes from the lead byte alone. A byte below 0x80 is ASCII, and below
    // 0xE0, 0xF0 or beyond gives 2, 3 or 4 bytes.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Masks the lead byte's payload bits: 0x3F shifted right by length − 1 keeps 5, 4 or 3 bits. A
    // lead of 0xE4 keeps 0x4, then two continuation bytes add 6 bits each.
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // The bound on i + k stops a sequence cut short at the end of the text from reading past it.
    for (int k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if ((code >= 0x3000 && code <= 0x303F) || (code >= 0x3400 && code <= 0x9FFF) ||
        (code >= 0xFF00 && code <= 0xFFEF))
      return true;
    i += static_cast<size_t>(length);
  }
  return false;
}

std::vector<std::string> Placeholders(const std::string& format) {
  // Matches printf conversions: flags, width, precision, a length modifier and the conversion
  // letter. It includes "%%", so a literal percent sign must also match between the two forms.
  static const std::regex conversion(R"(%[-+ #0]*[0-9*]*(\.[0-9*]+)?(hh|h|ll|l|z|j|t)?[diouxXcsp%])");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(format.begin(), format.end(), conversion); it != std::sregex_iterator();
       ++it)
    found.push_back(it->str());
  return found;
}

std::vector<std::string> ControlTexts(Controls& controls) {
  std::vector<std::string> texts;
  ForEachControlText(controls, [&texts](std::string& text) { texts.push_back(text); });
  return texts;
}

TEST(TextTable, EveryEntryHasBothFormsWithTheSamePlaceholders) {
  std::set<std::string> chinese;
  for (const TextForms& forms : AllTexts()) {
    const int id = static_cast<int>(forms.Id);
    EXPECT_STRNE(forms.Chinese, "") << id;
    EXPECT_STRNE(forms.English, "") << id;
    EXPECT_FALSE(HasCjk(forms.English)) << id << ": " << forms.English;
    // Compares the placeholders in order, so the English form must keep the same conversions in
    // the same sequence as the Chinese one.
    EXPECT_EQ(Placeholders(forms.Chinese), Placeholders(forms.English)) << id << ": " << forms.English;
    // A control's text names its entry by its Chinese form.
    EXPECT_TRUE(chinese.insert(forms.Chinese).second) << id << ": " << forms.Chinese;
  }
  EXPECT_TRUE(HasCjk("芯片校验和：")) << "the check itself sees Chinese";
  EXPECT_EQ(Placeholders("> 另有 %u 段 0x%.6X - 0x%06X %s 100%%"),
            (std::vector<std::string>{"%u", "%.6X", "%06X", "%s", "%%"}));
}

// A new text cannot skip its English form: a Chinese literal anywhere in the
// core but the table fails here.
TEST(TextTable, NoChineseLiteralOutsideTheTable) {
  // Scans the core's source tree, skipping only state/texts.cpp, which holds the table.
  const std::filesystem::path core = QUORLIN_CORE_SOURCE_DIR;
  const std::regex literal(R"("([^"\\]|\\.)*")");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(core)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".h" && path.extension() != ".cpp") continue;
    if (path == core / "state" / "texts.cpp") continue;
    ++files;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::string code = line;
      // Drops everything after "//" so Chinese in comments is allowed. Only string literals in
      // code are checked.
      if (const size_t comment = code.find("//"); comment != std::string::npos) code.resize(comment);
      for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator();
           ++it)
        EXPECT_FALSE(HasCjk(it->str())) << path.lexically_relative(core).string() << ":" << number
                                        << ": name a TextId instead of " << it->str();
    }
  }
  // Fewer files than this means the scan missed the tree, and the test would pass without checking
  // anything.
  EXPECT_GT(files, 100);
}

TEST(ControlTexts, EnglishAndBackGivesTheBornTexts) {
  testing::TestContext t;
  // A freshly constructed Controls is the reference for the texts before any language switch.
  Controls born;
  t.ctx.state.LangEnglish = 1;
  ApplyLanguage(t.ctx.controls, EnglishChosen(t.ctx));
  for (const std::string& text : ControlTexts(t.ctx.controls)) EXPECT_FALSE(HasCjk(text)) << text;
  EXPECT_EQ(t.ctx.controls.AutoSpdBtn.Text, "Auto Program");
  EXPECT_EQ(t.ctx.controls.AutoProg1.Caption, "Auto Program");
  EXPECT_EQ(t.ctx.controls.ComBoxSpdCLK.Items[2], "TCK speed 2 - fast");
  // A script's item text is taken in either language.
  EXPECT_EQ(SetControl(t.ctx, "ComBoxSpdCLK", "TCK速度8 － 最慢"), "");
  EXPECT_EQ(t.ctx.controls.ComBoxSpdCLK.Text, "TCK speed 8 - slowest");
  EXPECT_EQ(SetControl(t.ctx, "ComBoxSpdCLK", "TCK speed 1 - fastest"), "");
  // The fastest item is the first in the list, so its index is 0.
  EXPECT_EQ(t.ctx.controls.ComBoxSpdCLK.ItemIndex, 0);
  t.ctx.state.LangEnglish = 0;
  ApplyLanguage(t.ctx.controls, EnglishChosen(t.ctx));
  EXPECT_EQ(ControlTexts(t.ctx.controls), ControlTexts(born));
  // Chinese twice changes nothing: born captions given only in English stay.
  ApplyLanguage(t.ctx.controls, EnglishChosen(t.ctx));
  EXPECT_EQ(ControlTexts(t.ctx.controls), ControlTexts(born));
}

class EnglishRunTest : public TransferFixture {};

// Texts a handler wrote (an MSPM0's check boxes, the checksums, a port list
// prompt) follow the language, and a value it wrote stays.
TEST_F(EnglishRunTest, TextsWrittenAtRunTimeFollowTheSwitch) {
  ChooseChip("MSPM0G3507xx");
  const std::string path = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/mspm0.txt";
  ASSERT_EQ(LoadObjectFileAt(*ctx, path, kReadPastBadLines).Result, ObjectFileLoad::Outcome::Loaded);
  // Text written at run time through PickText, in Chinese, so the switch must also translate it.
  ctx->controls.ComboBoxCOM.Text = PickText(*ctx, TextId::ConnectDevicePrompt);
  const std::vector<std::string> chinese = ControlTexts(ctx->controls);
  EXPECT_EQ(ctx->controls.ChkBoxEnInfoEP.Text, "允许擦写NONMAIN");

  EnglishMessages1Click(*ctx);
  EXPECT_EQ(ctx->state.LangEnglish, 1);
  EXPECT_EQ(ctx->controls.ChkBoxEnInfoEP.Text, "Allow erasing and writing NONMAIN");
  EXPECT_EQ(ctx->controls.ComboBoxCOM.Text, "Connect a programmer......");
  EXPECT_TRUE(ctx->controls.StatusPanels[1].starts_with("Chip checksum: 0x"))
      << ctx->controls.StatusPanels[1];
  // A value the loader wrote, the chip name, is left alone by the switch.
  EXPECT_EQ(ctx->controls.MCUNameEdit.Text, "MSPM0G3507xx");
  for (const std::string& text : ControlTexts(ctx->controls)) EXPECT_FALSE(HasCjk(text)) << text;

  // The menu item toggles the language, so a second click must restore exactly the captured
  // Chinese texts.
  EnglishMessages1Click(*ctx);
  EXPECT_EQ(ControlTexts(ctx->controls), chinese);
}

TEST_F(EnglishRunTest, AnAutomaticRunInEnglishShowsNoChinese) {
  EnglishMessages1Click(*ctx);
  Attach({0, 1, 2}, 4);
  ChooseChip("MSP430F149x");
  const std::string path = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
  ASSERT_EQ(LoadObjectFileAt(*ctx, path, kReadPastBadLines).Result, ObjectFileLoad::Outcome::Loaded);
  Sim(1).FailStep(sim::SimStep::Program, 0x31);
  // An erase failure with a code that has no text falls back to the generic message, which shows
  // the code in decimal and hex: 0x99 is 153.
  Sim(2).FailStep(sim::SimStep::Erase, 0x99);  // a code with no text of its own
  AutoProg1Click(*ctx);
  Settle();

  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_EQ(GaugeOf(0).OutcomeText, "Good");
  EXPECT_EQ(GaugeOf(1).OutcomeText, "Failed");
  EXPECT_EQ(LastLine(2), "Operation failed! Error code: 0153/0x99");
  // More than ten lines make sure there was real output, so the no-Chinese loop below is not
  // vacuous.
  ASSERT_GT(ctx->panel.Lines().size(), 10u);
  for (const std::string& line : ctx->panel.Lines()) EXPECT_FALSE(HasCjk(line)) << line;
  for (const std::string& text : ControlTexts(ctx->controls)) EXPECT_FALSE(HasCjk(text)) << text;

  EnglishMessages1Click(*ctx);
  EXPECT_EQ(GaugeOf(1).OutcomeText, "失败");
  EXPECT_EQ(ctx->controls.AutoSpdBtn.Text, "自动烧写");
}

}  // namespace
}  // namespace quorlin
