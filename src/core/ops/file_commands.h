#pragma once
// The commands that ask the operator for a file: Load File, Save File and the
// region-file commands of the BSL and NONMAIN views' pop-up menus. Each asks,
// then calls the step for a known path (ops/object_file_load.h,
// ops/image_file_commands.h) and shows its outcome in a box.

#include "ops/object_file_load.h"

namespace quorlin {

struct Context;

// The filter list of the object file open dialog, also used by the region loads.
inline constexpr const char* kObjectFileFilter =
    "All MSP430 Files(*.a43,*.TXT;*.HEX)|*.a43;*.TXT;*.hex|"
    "All MSPM0x Files (*.Hex,*.s19,*.mot)|*.hex;*.S19;*.MOT|"
    "All Binary Files (*.Bin)|*.BIN|"
    "All Files (*.Hex,,*.MOT,*.Bin,*.a43,*.txt,*.S*)|*.Hex;*,MOT;*.Bin;*.a43;*.S19;*.TXT|"
    "All ELF File(*.Out,*.elf)|*.out;*.elf";

// The Load File command (SpdBtnOpen, menu LoadFiles, F3): a bad line asks
// whether to read on, a failed load shows why in a box.
ObjectFileLoad LoadObjectFile(Context& ctx);

// Save File (SpdBtnSave, SaveFile1, F2): binary from address 0 to the end of
// main flash, or TI-TXT, by the chosen filter.
void SpdBtnSaveClick(Context& ctx);
// "Save BSL Data to Buffer": the BSL area as binary or TI-TXT.
void MenuItmSavBSLClick(Context& ctx);
// "Load BSL Data from File": a .BIN or .TXT file into the BSL area.
void LoadBSLDatafromFile1Click(Context& ctx);
// "Save NONMAIN Data": the device's NONMAIN bytes as binary.
void SaveNONMAINData1Click(Context& ctx);
// "Load NONMAIN Data": a binary file into NonmainImage.
void LoadNONMAINData1Click(Context& ctx);

}  // namespace quorlin
