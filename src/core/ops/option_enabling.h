#pragma once
// The option check boxes that enable the fields they govern. The same rules
// run on a click and after a project restored the boxes.

namespace quorlin {

struct Context;

// SpinEditNum enabled exactly when CheckBoxCtrl is ticked.
void CheckBoxCtrlClick(Context& ctx);
// SpinEditIn and SpinEditOut enabled exactly when CheckBoxAut is ticked.
void CheckBoxAutClick(Context& ctx);

}  // namespace quorlin
