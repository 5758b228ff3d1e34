/*
 * Maps each window control name to a member pointer of Controls, a caption, an optional click
 * handler, an optional panel test and an optional value refusal, all held in one constant table in
 * the window's order. SetControl looks a name up and refuses it when its panel or the control is
 * hidden or disabled or the refusal objects. Otherwise it visits the member with Assign, which
 * parses, checks and stores the value, and the click handler runs only when Assign reports a
 * change. ControlValueText and DescribeControls visit the same table to read values back in
 * SetControl's form and to describe each control.
 */
#include "app/control_registry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <variant>

#include "app/option_clicks.h"
#include "ops/chip_options.h"
#include "ops/collect_settings.h"
#include "ops/serial_numbers.h"
#include "state/context.h"

namespace quorlin {
namespace {

using Handler = void (*)(Context&);
using Member = std::variant<CheckBox Controls::*, RadioButton Controls::*, SpinEdit Controls::*,
                            Edit Controls::*, ComboBox Controls::*, RadioGroup Controls::*>;

// One row of the table; Click, PanelShown and Refusal stay null when the control has no handler,
// shows whenever its page does, or takes every value its kind allows.
struct Entry {
  const char* Name;
  TextId Caption;  // the window's label
  // A pointer to one Controls member; which alternative it holds picks the Assign, ValueText and
  // Describe overload that runs.
  Member Control;
  Handler Click = nullptr;
  // The control sits on a panel that is shown only sometimes.
  bool (*PanelShown)(const Controls&) = nullptr;
  // Why a value the setting behind the control cannot take is refused; empty when it can.
  std::string (*Refusal)(const Context&, std::string_view value) = nullptr;
};

bool CrcPanelShown(const Controls& c) {
  return c.PanelCRCVisible;
}

// Refuses a serial step text that SerialStepOf does not accept, with the reason
// SerialStepErrorText gives for it.
std::string SerialStepRefusal(const Context& ctx, std::string_view value) {
  return SerialStepOf(value) ? std::string() : SerialStepErrorText(ctx, value);
}

// FindEntry stops at the first row with a matching name; the order here is the order
// DescribeControls and ControlNames report.
const std::array kEntries{
    // Chip group.
    Entry{"MCUNameEdit", TextId::CapChipName, &Controls::MCUNameEdit},
    Entry{"RadioBtnJTAG", TextId::CapJtag, &Controls::RadioBtnJTAG, RadioBtnJTAGClick},
    Entry{"RadioButtonSBW", TextId::CapSbw, &Controls::RadioButtonSBW, RadioButtonSBWClick},
    Entry{"RadioBtnBSL", TextId::CapBsl, &Controls::RadioBtnBSL, RadioBtnBSLClick},
    Entry{"CheckBoxFuse", TextId::FuseBox, &Controls::CheckBoxFuse, CheckBoxFuseClick},
    Entry{"ChkBoxEnInfoEP", TextId::EraseInfoBox, &Controls::ChkBoxEnInfoEP, ChkBoxEnInfoEPClick},
    Entry{"ChkBoxEnPrtInfoEP", TextId::ProtectedInfoBox, &Controls::ChkBoxEnPrtInfoEP},
    Entry{"CheckBoxBSL", TextId::BslBox, &Controls::CheckBoxBSL},
    Entry{"ChkBoxBSLWO", TextId::BslOnlyBox, &Controls::ChkBoxBSLWO},
    Entry{"RadioGrpVolt", TextId::VoltageGroup, &Controls::RadioGrpVolt},
    // Serial number page.
    Entry{"CheckBoxCtrl", TextId::CountLimitBox, &Controls::CheckBoxCtrl, CheckBoxCtrlClick},
    Entry{"SpinEditNum", TextId::CapCountLimit, &Controls::SpinEditNum},
    Entry{"CheckBoxSN", TextId::SerialNumbersBox, &Controls::CheckBoxSN, CheckBoxSNClick},
    Entry{"SNEdit", TextId::CapSerialLow, &Controls::SNEdit},
    Entry{"SNEditH", TextId::CapSerialHigh, &Controls::SNEditH},
    Entry{"CheckBox8B", TextId::SerialLength8Box, &Controls::CheckBox8B, CheckBox8BClick},
    Entry{"ChkBoxOrder", TextId::BigEndianBox, &Controls::ChkBoxOrder},
    Entry{"ChkBoxPCSN", TextId::PcSerialBox, &Controls::ChkBoxPCSN},
    Entry{"GainEdit", TextId::CapSerialStep, &Controls::GainEdit, nullptr, nullptr, SerialStepRefusal},
    Entry{"AddrEdit", TextId::CapSerialAddress, &Controls::AddrEdit},
    Entry{"ChkBoxSNDP", TextId::SerialDecimalBox, &Controls::ChkBoxSNDP, ChkBoxSNDPClick},
    // Signal page.
    Entry{"SpinEditPowOn", TextId::CapPowerOn, &Controls::SpinEditPowOn},
    Entry{"SpinEditPowDw", TextId::CapPowerOff, &Controls::SpinEditPowDw},
    Entry{"ComBoxSpdCLK", TextId::CapTckSpeed, &Controls::ComBoxSpdCLK},
    Entry{"SpinEditSDIO", TextId::CapTdioDelay, &Controls::SpinEditSDIO},
    // Chip detection page.
    Entry{"CheckBoxShutPW", TextId::PowerOffBox, &Controls::CheckBoxShutPW},
    Entry{"ChkBoxBlkEr", TextId::NotBlankErrorBox, &Controls::ChkBoxBlkEr},
    Entry{"CheckBoxAut", TextId::CapAutoDetect, &Controls::CheckBoxAut, CheckBoxAutClick},
    Entry{"SpinEditIn", TextId::CapChipIn, &Controls::SpinEditIn},
    Entry{"SpinEditOut", TextId::CapChipOut, &Controls::SpinEditOut},
    Entry{"RadioGrpDSP", TextId::ChecksumShownGroup, &Controls::RadioGrpDSP},
    // Communication group.
    Entry{"ComboBoxCOM", TextId::CapSerialPort, &Controls::ComboBoxCOM},
    // Checksum tool panel.
    Entry{"SpinEditKB", TextId::CapCrcLength, &Controls::SpinEditKB, nullptr, CrcPanelShown},
    Entry{"EditCRC", TextId::CapCrcValue, &Controls::EditCRC, nullptr, CrcPanelShown},
};

// The interface buttons are one group: ticking one unticks the others.
constexpr std::array kInterfaceGroup{&Controls::RadioBtnJTAG, &Controls::RadioButtonSBW,
                                     &Controls::RadioBtnBSL};

// Linear, case-sensitive search; null for an unknown name.
const Entry* FindEntry(std::string_view name) {
  const auto it = std::find_if(kEntries.begin(), kEntries.end(),
                               [name](const Entry& entry) { return name == entry.Name; });
  return it == kEntries.end() ? nullptr : &*it;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Case-insensitive: "ON", "Yes" and "1" all give true; any other text, an empty one included,
// gives nullopt.
std::optional<bool> ParseFlag(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "1" || lower == "true" || lower == "on" || lower == "yes") return true;
  if (lower == "0" || lower == "false" || lower == "off" || lower == "no") return false;
  return std::nullopt;
}

std::optional<long long> ParseDecimal(std::string_view text) {
  // A leading plus is dropped because from_chars accepts only a minus; "+12" gives 12, and "+"
  // alone becomes empty and is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses empty text, values outside long long and trailing characters, so "12a" and "12 " both
  // give nullopt.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

size_t CharacterCount(std::string_view utf8) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte character
  // such as "é" counts once.
  return static_cast<size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// An item's text is taken in either language, whichever the list shows.
std::optional<int> ItemPosition(const std::vector<std::string>& items, std::string_view text) {
  // An exact or cross-language text match wins over reading the value as a position: with items
  // "1" and "0", the value "1" selects position 0.
  const auto it = std::find_if(items.begin(), items.end(), [text](const std::string& item) {
    if (item == text) return true;
    const auto texts = AllTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const TextForms& forms) {
      return (item == forms.Chinese && text == forms.English) ||
             (item == forms.English && text == forms.Chinese);
    });
  });
  if (it != items.end()) return static_cast<int>(it - items.begin());
  // Otherwise a decimal from 0 to size-1 is a position; with three items "2" gives 2, while "3" or
  // "-1" give nullopt.
  const auto number = ParseDecimal(text);
  if (number && *number >= 0 && *number < static_cast<long long>(items.size()))
    return static_cast<int>(*number);
  return std::nullopt;
}

std::string ItemsError(const std::string& name, std::string_view value, size_t count) {
  // For an empty list the range reads 0 to 0 with a note, since no position is valid.
  return "Value " + Quoted(value) + " for " + name + " is neither an item's text nor a position from 0 to " +
         std::to_string(count == 0 ? 0 : count - 1) + (count == 0 ? " (the list is empty)" : "");
}

// Each Assign checks the value, stores it and says whether the operator's
// click would have changed the control (and so raised its click handler).
struct Assign {
  Controls& controls;
  const std::string& name;
  std::string_view value;
  // Stays empty unless the value was refused; each overload returns before storing when it sets
  // this, so a refused value changes nothing.
  std::string error;
  // True when the stored value differs from the old one, and always for a radio button.
  bool clicked = false;

  void operator()(CheckBox Controls::*member) {
    CheckBox& box = controls.*member;
    const auto flag = ParseFlag(value);
    if (!flag) {
      error = "Value " + Quoted(value) + " for " + name + " is not 1 or 0 (true/false, on/off, yes/no)";
      return;
    }
    // Compared before storing so that the old state is what gets tested.
    clicked = box.Checked != *flag;
    box.Checked = *flag;
  }

  void operator()(RadioButton Controls::*member) {
    const auto flag = ParseFlag(value);
    // "0" is refused as well as unparsable text: a radio button can only be ticked.
    if (!flag || !*flag) {
      error = "Value " + Quoted(value) + " for " + name +
              " is not 1: a radio button is unticked by ticking another one of its group";
      return;
    }
    // Unticks the other interface buttons; clicked is true even when this button was already
    // ticked, so its handler always runs.
    for (auto sibling : kInterfaceGroup)
      if (sibling != member) (controls.*sibling).Checked = false;
    (controls.*member).Checked = true;
    clicked = true;
  }

  void operator()(SpinEdit Controls::*member) {
    SpinEdit& spin = controls.*member;
    const auto number = ParseDecimal(value);
    if (!number) {
      error = "Value " + Quoted(value) + " for " + name + " is not a decimal integer";
      return;
    }
    // Only digits count toward MaxDigits, so a sign does not; a MaxDigits of 0 or less means no
    // limit.
    const size_t digits = static_cast<size_t>(std::count_if(value.begin(), value.end(), ::isdigit));
    if (spin.MaxDigits > 0 && digits > static_cast<size_t>(spin.MaxDigits)) {
      error = "Value " + Quoted(value) + " for " + name + " has more than " + std::to_string(spin.MaxDigits) +
              " digits";
      return;
    }
    // The range check on the long long comes before the cast to int, so only a value inside the
    // control's range reaches the cast.
    if (*number < spin.MinValue || *number > spin.MaxValue) {
      error = "Value " + Quoted(value) + " for " + name + " is out of range " +
              std::to_string(spin.MinValue) + " to " + std::to_string(spin.MaxValue);
      return;
    }
    clicked = spin.Value != *number;
    spin.Value = static_cast<int>(*number);
  }

  void operator()(Edit Controls::*member) {
    Edit& edit = controls.*member;
    if (edit.ReadOnly) {
      error = name + " is read-only";
      return;
    }
    // MaxLength counts characters, not bytes; 0 or less means no limit.
    if (edit.MaxLength > 0 && CharacterCount(value) > static_cast<size_t>(edit.MaxLength)) {
      error = "Value " + Quoted(value) + " for " + name + " is longer than " +
              std::to_string(edit.MaxLength) + " characters";
      return;
    }
    clicked = edit.Text != value;
    edit.Text = std::string(value);
  }

  void operator()(ComboBox Controls::*member) {
    ComboBox& combo = controls.*member;
    const auto position = ItemPosition(combo.Items, value);
    if (!position) {
      error = ItemsError(name, value, combo.Items.size());
      return;
    }
    clicked = combo.ItemIndex != *position;
    combo.ItemIndex = *position;
    // The text follows the chosen item, so the combo box shows it.
    combo.Text = combo.Items[static_cast<size_t>(*position)];
  }

  void operator()(RadioGroup Controls::*member) {
    RadioGroup& group = controls.*member;
    const auto position = ItemPosition(group.Items, value);
    if (!position) {
      error = ItemsError(name, value, group.Items.size());
      return;
    }
    clicked = group.ItemIndex != *position;
    group.ItemIndex = *position;
  }
};

// Hidden is reported before disabled, so a control that is both reads as hidden; empty when the
// control is usable.
template <typename Control>
std::string Unavailable(const Control& control, const std::string& name) {
  if (!control.Visible) return name + " is hidden now";
  if (!control.Enabled)
    return name + " is disabled now (an option or the chosen chip has to enable it first)";
  return {};
}

// Renders each value as SetControl accepts it: check boxes and radio buttons as "1" or "0", combo
// boxes and radio groups as the item's position rather than its text, so the result can be fed
// back unchanged.
struct ValueText {
  const Controls& controls;
  std::string operator()(CheckBox Controls::*m) const { return (controls.*m).Checked ? "1" : "0"; }
  std::string operator()(RadioButton Controls::*m) const { return (controls.*m).Checked ? "1" : "0"; }
  std::string operator()(SpinEdit Controls::*m) const { return std::to_string((controls.*m).Value); }
  std::string operator()(Edit Controls::*m) const { return (controls.*m).Text; }
  std::string operator()(ComboBox Controls::*m) const { return std::to_string((controls.*m).ItemIndex); }
  std::string operator()(RadioGroup Controls::*m) const { return std::to_string((controls.*m).ItemIndex); }
};

}  // namespace

std::string SetControl(Context& ctx, std::string_view name, std::string_view valueText) {
  const Entry* entry = FindEntry(name);
  const std::string nameText(name);
  if (entry == nullptr) return "Unknown control " + Quoted(name);
  Controls& c = ctx.controls;
  // The panel test runs before the control's own flags, so a control on a hidden panel reports
  // hidden whatever those flags say.
  if (entry->PanelShown != nullptr && !entry->PanelShown(c)) return nameText + " is hidden now";
  std::string unavailable =
      std::visit([&](auto member) { return Unavailable(c.*member, nameText); }, entry->Control);
  if (!unavailable.empty()) return unavailable;
  // The refusal sees the raw text before Assign parses it.
  if (entry->Refusal != nullptr) {
    std::string refusal = entry->Refusal(ctx, valueText);
    if (!refusal.empty()) return refusal;
  }

  Assign assign{c, nameText, valueText};
  std::visit(assign, entry->Control);
  if (!assign.error.empty()) return assign.error;
  // The handler runs only after the value is stored and only when it changed, as an operator's
  // click would raise it.
  if (assign.clicked && entry->Click != nullptr) entry->Click(ctx);
  return {};
}

std::optional<std::string> ControlValueText(const Controls& controls, std::string_view name) {
  const Entry* entry = FindEntry(name);
  if (entry == nullptr) return std::nullopt;
  // Reads the value even while the control is hidden or disabled.
  return std::visit(ValueText{controls}, entry->Control);
}

namespace {

// What a control is and the values it takes.
struct Describe {
  const Controls& controls;
  ControlInfo& info;
  template <typename Control>
  void Availability(const Control& control) {
    info.Enabled = control.Enabled;
    // Shown arrives holding the panel test and is ANDed with the control's Visible, so either one
    // hides the control.
    info.Shown = info.Shown && control.Visible;
  }
  void operator()(CheckBox Controls::*m) {
    info.Kind = "check-box";
    Availability(controls.*m);
  }
  void operator()(RadioButton Controls::*m) {
    info.Kind = "radio-button";
    Availability(controls.*m);
  }
  void operator()(SpinEdit Controls::*m) {
    const SpinEdit& spin = controls.*m;
    info.Kind = "spin-edit";
    info.Min = spin.MinValue;
    info.Max = spin.MaxValue;
    Availability(spin);
  }
  void operator()(Edit Controls::*m) {
    info.Kind = "edit";
    Availability(controls.*m);
    // A read-only edit is reported as not enabled, matching SetControl's refusal.
    info.Enabled = info.Enabled && !(controls.*m).ReadOnly;
  }
  void operator()(ComboBox Controls::*m) {
    info.Kind = "combo-box";
    info.Items = (controls.*m).Items;
    Availability(controls.*m);
  }
  void operator()(RadioGroup Controls::*m) {
    info.Kind = "radio-group";
    info.Items = (controls.*m).Items;
    Availability(controls.*m);
  }
};

}  // namespace

std::vector<ControlInfo> DescribeControls(const Controls& controls) {
  std::vector<ControlInfo> infos;
  for (const Entry& entry : kEntries) {
    const TextForms& caption = FormsOf(entry.Caption);
    // Aggregate initialisation fills Name, Caption and CaptionEnglish from the entry and both
    // language forms of its caption.
    ControlInfo info{entry.Name, caption.Chinese, caption.English};
    info.Shown = entry.PanelShown == nullptr || entry.PanelShown(controls);
    // Kind, Items, Min and Max come from the Describe overload for the member's type; Min and Max
    // stay nullopt except for spin edits.
    std::visit(Describe{controls, info}, entry.Control);
    infos.push_back(std::move(info));
  }
  return infos;
}

std::vector<std::string> ControlNames() {
  std::vector<std::string> names;
  for (const Entry& entry : kEntries) names.emplace_back(entry.Name);
  return names;
}

}  // namespace quorlin
