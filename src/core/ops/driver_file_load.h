#pragma once
// Loading the MSPM0 flash driver file of the chosen chip, telling the operator
// in a box when it is missing or damaged.

#include <string>

namespace quorlin {

class Prompter;
struct Context;
struct RunState;

// ProgramDir + "OrvaneDRVs/MSPM0LXFDRV.QDR" for chip names beginning "MSPM0C",
// "MSPM0G" or "MSPM0L"; any other name shows "Error Chip or Driver not exists!"
// and gives an empty path.
std::string DriverFilePath(Prompter& prompter, const RunState& run, const std::string& chipName);

// Reads the driver file of ChipName into DriverImage, unscrambles and checks
// it; sets DriverLoaded only when magic, check word and size all agree. Every
// failure is reported in a message box and leaves DriverLoaded clear.
void LoadDriverFile(Context& ctx);

}  // namespace quorlin
