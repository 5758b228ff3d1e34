#pragma once
// The NONMAIN page: its view, the CRC repairs the operator is told of, and
// the read-protection request of the fuse box.

#include "image/lock_facts.h"

namespace quorlin {

struct ChipMap;
struct Context;
struct Controls;
struct Images;

// Checks and repairs the BCR and BSL configuration CRC fields (a message box
// for each repair unless CmdLineMode is set), writes the NONMAIN checksum lines,
// sets NonmainCrc16 and NonmainAcc16, updates CheckBoxFuse and ChkBoxEnInfoEP
// and makes InfoViewer show the NONMAIN rows. Does nothing while InfoSegCount is 0.
void ShowNonmainView(Context& ctx);

// The read-protection request of an MSPM0 operation: the SWD policy word
// becomes 0xFFFF when CheckBoxFuse is ticked, else 0xAABB; the second policy
// word becomes 0xAABB. The view then recomputes the CRCs.
void WriteReadProtectionRequest(Context& ctx);

// The boot configuration of NONMAIN as the next operation sends it: with the
// read-protection request of CheckBoxFuse in place.
BootConfig BootConfigAsSent(const Controls& controls, const Images& images, const ChipMap& chip);

}  // namespace quorlin
