/*
 * Each click handler copies one check box's ticked state into the Enabled flag of every field it
 * governs.
 */
#include "ops/option_enabling.h"

#include "state/context.h"

namespace quorlin {

void CheckBoxCtrlClick(Context& ctx) {
  ctx.controls.SpinEditNum.Enabled = ctx.controls.CheckBoxCtrl.Checked;
}

void CheckBoxAutClick(Context& ctx) {
  const bool on = ctx.controls.CheckBoxAut.Checked;
  ctx.controls.SpinEditIn.Enabled = on;
  ctx.controls.SpinEditOut.Enabled = on;
}

}  // namespace quorlin
