// quorlin-cli: the system's rules without the window, for production scripts
// and engineers.

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "cli_support.h"
#include "commands.h"
#include "quorlin_version.h"

int main(int argc, char** argv) {
  // Created before anything else so that the Qt objects the commands use (event loop, timers,
  // serial ports) have an application instance.
  QCoreApplication app(argc, argv);
  CLI::App cli(
      "The programmer station without its window: object files, chips, projects and runs on the "
      "programmers listed in a program folder. JSON goes to stdout. Exit codes: 0 done, 1 failed, "
      "2 bad use or bad input.",
      "quorlin-cli");
  cli.set_version_flag("--version", std::string("quorlin-cli ") + QUORLIN_VERSION,
                       "Print the version and exit");
  // Exactly one sub-command must be chosen; giving none is a parse error and is handled below.
  cli.require_subcommand(1);
  cli.footer("Run quorlin-cli COMMAND --help for a command's options.");
  // Keeps kExitOk unless the chosen command's callback stores its own code; CLI11 runs that
  // callback inside parse.
  int exitCode = quorlin::cli::kExitOk;
  for (auto add :
       {quorlin::cli::AddSumCommand, quorlin::cli::AddChipsCommand, quorlin::cli::AddChipCommand,
        quorlin::cli::AddControlsCommand, quorlin::cli::AddMakeDriverCommand,
        quorlin::cli::AddMakeFirmwareCommand, quorlin::cli::AddLoadCommand, quorlin::cli::AddFindCommand,
        quorlin::cli::AddSaveProjectCommand, quorlin::cli::AddProjectCommand, quorlin::cli::AddSaveCommand,
        quorlin::cli::AddPortsCommand, quorlin::cli::AddRunCommand,
        quorlin::cli::AddRecordsCommand, quorlin::cli::AddSeriesCommand})
    add(cli, exitCode);
  // Comes after every Add call so that each sub-command takes --english.
  quorlin::cli::AddEnglishOption(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version print on stdout and succeed; bad use is one line on stderr.
    if (e.get_exit_code() == 0) return cli.exit(e);
    // Any other parse error is reported through UsageError and exits 2.
    return quorlin::cli::UsageError(cli, e.what());
  }
  // Carries the code that the sub-command's callback stored.
  return exitCode;
}
