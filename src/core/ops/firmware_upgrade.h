#pragma once
// The programmer firmware upgrade: the firmware loaded at start-up goes to a
// programmer block by block, then the programmer is told to restart.

namespace quorlin {

struct Context;

// Begins the upgrade of one programmer; nothing when the firmware file is not
// usable. Called by the menu command and by port discovery for a programmer
// that announces itself as awaiting its firmware.
void StartFirmwareUpgrade(Context& ctx, int channel);

// "Do Firmware Upgrade-固件升级": upgrades every channel whose programmer the
// last search found.
void DoFirmwareUpgrade1Click(Context& ctx);

}  // namespace quorlin
