#pragma once
// The sub-commands of quorlin-cli. Each takes the arguments after its name and
// returns the process exit code.

#include <string>
#include <vector>

namespace quorlin::cli {

using Arguments = std::vector<std::string>;

int RunSum(const Arguments& args);
int RunChips(const Arguments& args);
int RunChip(const Arguments& args);
int RunMakeDriver(const Arguments& args);
int RunMakeFirmware(const Arguments& args);
int RunLoad(const Arguments& args);
int RunFind(const Arguments& args);
int RunSaveProject(const Arguments& args);
int RunProject(const Arguments& args);
int RunSave(const Arguments& args);
int RunRun(const Arguments& args);
int RunPorts(const Arguments& args);

}  // namespace quorlin::cli
