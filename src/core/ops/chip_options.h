#pragma once
// The chip group's options that follow the chosen family: which interfaces can
// be chosen, what the fuse and information check boxes are called and whether
// they can be used, and which pop-up and menu items appear. Also the click
// handlers of the chip group.

namespace quorlin {

struct Context;
struct Controls;

// The option step of an applied MSP430 (or DRV91) chip. The chip map is
// complete; infoOptionAvailable is InfoOptionAvailable as phase 1 left it.
// Everything an earlier MSPM0 changed goes back to the MSP430 state, so an
// MSP430 never inherits a shown fuse box or hidden BSL items.
void ApplyMsp430Options(Context& ctx, bool infoOptionAvailable);

// The option step of an applied MSPM0 chip.
void ApplyMspm0Options(Context& ctx);

// The fuse box and its check button are of no use through the BSL interface.
void EnableFuseForInterface(Controls& controls, bool bslInterface);

// Click handlers, run after the window has ticked the control.
void RadioBtnJTAGClick(Context& ctx);
void RadioButtonSBWClick(Context& ctx);
void RadioBtnBSLClick(Context& ctx);
void ChkBoxEnInfoEPClick(Context& ctx);
void CheckBoxFuseClick(Context& ctx);

}  // namespace quorlin
