#pragma once
// The sub-commands of quorlin-cli. Each Add function declares its sub-command,
// with its options and their help, on the parser; when that sub-command is
// chosen, its callback runs it and stores the process exit code in exitCode.

namespace CLI {
class App;
}

namespace quorlin::cli {

void AddSumCommand(CLI::App& app, int& exitCode);
void AddChipsCommand(CLI::App& app, int& exitCode);
void AddChipCommand(CLI::App& app, int& exitCode);
void AddControlsCommand(CLI::App& app, int& exitCode);
void AddMakeDriverCommand(CLI::App& app, int& exitCode);
void AddMakeFirmwareCommand(CLI::App& app, int& exitCode);
void AddLoadCommand(CLI::App& app, int& exitCode);
void AddFindCommand(CLI::App& app, int& exitCode);
void AddSaveProjectCommand(CLI::App& app, int& exitCode);
void AddProjectCommand(CLI::App& app, int& exitCode);
void AddSaveCommand(CLI::App& app, int& exitCode);
void AddPortsCommand(CLI::App& app, int& exitCode);
void AddRunCommand(CLI::App& app, int& exitCode);
void AddRecordsCommand(CLI::App& app, int& exitCode);
void AddSeriesCommand(CLI::App& app, int& exitCode);

}  // namespace quorlin::cli
