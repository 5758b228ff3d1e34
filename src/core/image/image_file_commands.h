#pragma once
// Save File and the region-file commands of the BSL and information views'
// pop-up menus.

#include <string>

namespace quorlin {

struct Context;

// Save File (SpdBtnSave, SaveFile1, F2): binary from address 0 to the end of
// main flash, or TI-TXT, by the chosen filter.
void SpdBtnSaveClick(Context& ctx);
// "Save BSL Data to Buffer": the BSL area as binary or TI-TXT.
void MenuItmSavBSLClick(Context& ctx);
// "Load BSL Data from File": a .BIN or .TXT file into the BSL area. A binary
// file longer than the 16-bit address space above the area's start is refused.
void LoadBSLDatafromFile1Click(Context& ctx);
// "Save NONMAIN Data": the device's NONMAIN bytes as binary.
void SaveNONMAINData1Click(Context& ctx);
// "Load NONMAIN Data": a binary file into NonmainImage; a file longer than
// the device's NONMAIN is refused and changes nothing.
void LoadNONMAINData1Click(Context& ctx);

}  // namespace quorlin
