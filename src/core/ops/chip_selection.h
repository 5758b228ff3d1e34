#pragma once
// Choosing the target chip: the chip dialog behind DevButton, its OK step,
// and the apply step that runs when the chip field's text changes.

#include <string>

namespace quorlin {

struct Context;

// A chip taken in the chip dialog: the selected series and list position, and
// the text of the dialog's name field (the list name unless the operator typed
// over it).
struct ChipChoice {
  int Series = 0;
  int Chip = 0;
  std::string Name;
};

// DevButton: shows the chip dialog; a chip the operator took is confirmed and
// applied (TakeChip). Cancelled with nothing taken, everything stays as it was.
void DevButtonClick(Context& ctx);

// The dialog's OK step: resets the chip fields, takes the name and runs the
// family rule. The choice must index an entry of the chip table.
void BitBtnOKClick(Context& ctx, const ChipChoice& choice);

// The apply step, raised by a change of MCUNameEdit's text: invalidates the
// loaded file, completes the chip map (every family but MSPM0), sets the
// chip's controls and reports the choice in the message panel.
void MCUNameEditChange(Context& ctx);

// Writes text into MCUNameEdit as a project load does; a changed text runs
// the apply step.
void SetMcuNameEditText(Context& ctx, const std::string& text);

// Everything that taking a chip in the dialog does: the chip field flags are
// cleared, the OK step runs, ChipChosen is set and the chip is applied, also
// when the chip field already showed that name. False with an error text (and
// nothing changed) when the choice indexes no entry of the chip table.
[[nodiscard]] bool SelectChip(Context& ctx, const ChipChoice& choice, std::string& error);

// "; closest names: A, B, C": the table's names nearest to a mistyped one, in
// English as the "Unknown chip name" error it ends.
std::string ClosestChipsText(const std::string& name);

// SelectChip for the first entry of the chip table, in table order, whose name
// equals name.
[[nodiscard]] bool SelectChipByName(Context& ctx, const std::string& name, std::string& error);

}  // namespace quorlin
