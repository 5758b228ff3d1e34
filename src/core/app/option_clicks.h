#pragma once
// The main window's own rules: the option check boxes that enable their
// spin edits, the message panel's pop-up item and the key that starts
// automatic programming.

namespace quorlin {

struct Context;

// SpinEditNum enabled exactly when CheckBoxCtrl is ticked.
void CheckBoxCtrlClick(Context& ctx);
// SpinEditIn and SpinEditOut enabled exactly when CheckBoxAut is ticked.
void CheckBoxAutClick(Context& ctx);
// "Clear Information" of the message panel's pop-up menu.
void ClearInformation1Click(Context& ctx);

// "English messages": switches between the Chinese and the English messages.
void EnglishMessages1Click(Context& ctx);

// Space or Enter starts automatic programming once a chip is chosen and a file
// is loaded; every other key, and these keys otherwise, do nothing.
bool KeyStartsAutoProgramming(const Context& ctx, int key);

}  // namespace quorlin
