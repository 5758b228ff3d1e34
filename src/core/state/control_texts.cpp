/*
 * Switches the window's texts between their Chinese and English forms. ForEachControlText walks
 * every text the operator reads in one fixed order. ApplyLanguage walks a freshly built Controls
 * and the live one in that same order, so each live text lines up with the text its control
 * started with. Each text is looked up in the table of text forms and replaced by the chosen form.
 * A text that matches no entry is left as it is.
 */
#include "state/control_texts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "state/controls.h"
#include "state/texts.h"

namespace quorlin {
namespace {

// Each overload picks the strings of one control kind: a button gives its text and then its hint,
// and a radio group gives its caption and then each item.
struct TextVisitor {
  const std::function<void(std::string&)>& visit;
  void operator()(Button& b) const {
    visit(b.Text);
    visit(b.Hint);
  }
  void operator()(CheckBox& b) const { visit(b.Text); }
  void operator()(RadioButton& b) const { visit(b.Text); }
  void operator()(Edit& e) const { visit(e.Text); }
  void operator()(Label& l) const { visit(l.Text); }
  void operator()(Page& p) const { visit(p.Caption); }
  void operator()(MenuItem& m) const { visit(m.Caption); }
  void operator()(RadioGroup& g) const {
    visit(g.Caption);
    for (std::string& item : g.Items) visit(item);
  }
  // Visits the given controls left to right, so the order of the arguments is the order of the
  // visits.
  template <typename... Items>
  void All(Items&... items) const {
    ((*this)(items), ...);
  }
};

// Returns the first entry whose Chinese or English form equals the text exactly, or null when none
// does.
const TextForms* EntryShowing(std::string_view text) {
  const auto texts = AllTexts();
  const auto it = std::find_if(texts.begin(), texts.end(), [text](const TextForms& forms) {
    return text == forms.Chinese || text == forms.English;
  });
  return it == texts.end() ? nullptr : &*it;
}

bool Shows(const TextForms& forms, std::string_view text) {
  return text == forms.Chinese || text == forms.English;
}

// The text in the language in force. The text the control was born with
// names its entry first: two entries may share one English form.
void Relabel(std::string& text, const std::string& born, bool english) {
  const TextForms* entry = EntryShowing(born);
  // If the born text's entry no longer matches the current text, the current text is looked up
  // instead. For example, the chip edit was born with its prompt and now holds "MSP430F149":
  // neither lookup finds an entry, so the name stays.
  if (entry == nullptr || !Shows(*entry, text)) entry = EntryShowing(text);
  if (entry != nullptr) text = english ? entry->English : entry->Chinese;
}

// A label followed by a value: only the label changes.
void RelabelPrefix(std::string& text, TextId label, bool english) {
  const TextForms& forms = FormsOf(label);
  for (const std::string_view form : {std::string_view(forms.Chinese), std::string_view(forms.English)}) {
    // The first form the text starts with is swapped and the value after it is kept; a text that
    // starts with neither form is left alone.
    if (text.starts_with(form)) {
      text = (english ? forms.English : forms.Chinese) + text.substr(form.size());
      return;
    }
  }
}

// These pointers point into controls and are valid only while that object lives.
std::vector<std::string*> TextsOf(Controls& controls) {
  std::vector<std::string*> texts;
  ForEachControlText(controls, [&texts](std::string& text) { texts.push_back(&text); });
  return texts;
}

}  // namespace

void ForEachControlText(Controls& c, const std::function<void(std::string&)>& visit) {
  const TextVisitor v{visit};
  v.All(c.SpdBtnExit, c.SpdBtnOpen, c.SpdBtnSave, c.SpdBtnDownLoad, c.SpBtnFsctRst, c.CheckFuseBtn,
        c.AutoSpdBtn, c.SpdBtnBlankChk, c.SpdBtnErase, c.SpdBtnProg, c.SpdBtnVerify, c.SpdBtnFuse,
        c.SpdBtnWtNoMA);
  v.All(c.TabSheetChip, c.MainMemory, c.InfoFlash, c.TabSheetBSL, c.TabShtSnNum, c.TabSheetSig,
        c.TabSheetDET);
  v.All(c.InfoPanel, c.MCUNameEdit, c.DevButton, c.LabelMF, c.LabelIF, c.LabelFlash, c.FlashLabel);
  v.All(c.RadioBtnJTAG, c.RadioButtonSBW, c.RadioBtnBSL, c.CheckBoxFuse, c.ChkBoxEnInfoEP,
        c.ChkBoxEnPrtInfoEP, c.CheckBoxBSL, c.ChkBoxBSLWO, c.RadioGrpVolt);
  v.All(c.CheckBoxCtrl, c.CheckBoxSN, c.CheckBox8B, c.ChkBoxOrder, c.ChkBoxPCSN, c.ChkBoxSNDP);
  for (std::string& item : c.ComBoxSpdCLK.Items) visit(item);
  visit(c.ComBoxSpdCLK.Text);
  v.All(c.CheckBoxShutPW, c.ChkBoxBlkEr, c.CheckBoxAut, c.RadioGrpDSP);
  visit(c.ComboBoxCOM.Text);
  v.All(c.BitBtnFindDev);
  v.All(c.LoadFiles, c.SaveFile1, c.ConfigLogFile1, c.SavetoProjectFile1, c.LoadProjectFile1, c.Exit1,
        c.Download1, c.CheckFuse1, c.BlankCheck1, c.EraseChip1, c.Programming1, c.VerifyProgram1, c.BlewFuse1,
        c.ReadChipmemory1, c.ReadBSLMemory1, c.AutoProg1, c.DSSMMASSERASE1, c.DSSMFactoryReset1,
        c.DoFirmwareUpgrade1, c.ResetProgX, c.ReadAdresData, c.OpenComX, c.EnglishMessages1, c.About1,
        c.ClearInformation1, c.SaveBSLData1, c.LoadBSLData1, c.PopEditOB, c.PopEditFS, c.FillIn0x001,
        c.PopF0xFF, c.LoadNONMAINData1, c.SaveNONMAINData1);
  for (std::string& panel : c.StatusPanels) visit(panel);
  v.All(c.FileLabel);
  for (Gauge& gauge : c.Gauges) {
    visit(gauge.Slot);
    visit(gauge.OutcomeText);
  }
  v.All(c.RadioGrpLOCK, c.SpdBtnCfgSET);
  visit(c.ChkBoxOrderHint);
  LogCfgForm& log = c.LogCfg;
  visit(log.Caption);
  v.All(log.CheckBoxLog, log.RadioGrpCreat, log.RadioGrpMod, log.LabelLogName, log.SpeedButtonOP, log.OK);
}

void ApplyLanguage(Controls& controls, bool english) {
  Controls born;
  // A default Controls holds each control's start-up text. Both lists come from the same walk, so
  // index i is the same control in each.
  const std::vector<std::string*> bornTexts = TextsOf(born);
  const std::vector<std::string*> texts = TextsOf(controls);
  for (size_t i = 0; i < texts.size(); ++i) Relabel(*texts[i], *bornTexts[i], english);
  // These panels hold a label followed by a checksum, so no whole-text entry matches them, and
  // only the label at the front is swapped.
  RelabelPrefix(controls.StatusPanels[0], TextId::FileChecksumLabel, english);
  RelabelPrefix(controls.StatusPanels[1], TextId::ChipChecksumLabel, english);
}

}  // namespace quorlin
