#pragma once
// The option controls by their window names, for setting them without the
// window (command-line runs, project set-ups) exactly as an operator would:
// only a shown and enabled control, only a value it can hold, and its click
// handler runs afterwards as the operator's click would run it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

struct Context;
struct Controls;

// Sets the named check box, radio button, spin edit, combo box, radio group or
// edit. Value texts: check boxes "1"/"0" (also true/false, on/off, yes/no);
// radio buttons "1" (a radio button is unticked by ticking another of its
// group); spin edits a decimal integer inside the control's range; combo boxes
// and radio groups an item's position from 0 or its exact text; edits the text.
// Returns an empty string when the control was set, else why it was refused
// (unknown name, hidden, disabled or read-only control, value it cannot hold);
// a refused value changes nothing.
std::string SetControl(Context& ctx, std::string_view name, std::string_view valueText);

// The control's value in the form SetControl takes; nullopt for an unknown name.
std::optional<std::string> ControlValueText(const Controls& controls, std::string_view name);

// A control that SetControl knows, as the chosen chip and options leave it.
struct ControlInfo {
  std::string Name;
  std::string Caption;  // the window's label
  std::string CaptionEnglish;
  std::string Kind;        // check-box, radio-button, spin-edit, edit, combo-box or radio-group
  std::optional<int> Min;  // spin edits
  std::optional<int> Max;
  std::vector<std::string> Items;  // combo boxes and radio groups
  bool Enabled = true;             // false also for a read-only edit
  bool Shown = true;
};

// Every control SetControl knows, in the window's order.
std::vector<ControlInfo> DescribeControls(const Controls& controls);

// Every name SetControl knows, in the window's order.
std::vector<std::string> ControlNames();

}  // namespace quorlin
