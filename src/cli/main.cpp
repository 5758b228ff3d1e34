// quorlin-cli: the system's rules without the window, for production scripts
// and engineers.

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_support.h"
#include "commands.h"

namespace {

struct SubCommand {
  const char* name;
  int (*run)(const quorlin::cli::Arguments&);
  const char* usage;
};

constexpr SubCommand kSubCommands[] = {
    {"sum", quorlin::cli::RunSum, "sum FILE"},
    {"chips", quorlin::cli::RunChips, "chips"},
    {"chip", quorlin::cli::RunChip, "chip NAME | --series S --index I [--name TEXT]  [--after NAME]..."},
    {"make-driver", quorlin::cli::RunMakeDriver, "make-driver --out FILE [--payload FILE]"},
    {"make-firmware", quorlin::cli::RunMakeFirmware, "make-firmware --out FILE --image F --end 0xNNNN"},
    {"load", quorlin::cli::RunLoad,
     "load --chip NAME [--abort-on-error] [--image-out F] [--nonmain-out F] FILE"},
    {"find", quorlin::cli::RunFind, "find --program-dir DIR [--wait-ms N]"},
    {"save-project", quorlin::cli::RunSaveProject,
     "save-project --chip NAME --file F [--set CONTROL=VALUE]... --out P.POV"},
    {"project", quorlin::cli::RunProject, "project P.POV"},
    {"save", quorlin::cli::RunSave,
     "save --chip NAME --file F (--bin OUT | --txt OUT | --bsl OUT | --nonmain OUT)"},
    {"ports", quorlin::cli::RunPorts, "ports [--json] [--program-dir DIR] | ports --write-config DIR"},
    {"run", quorlin::cli::RunRun,
     "run --program-dir DIR --chip NAME --file F [--set CONTROL=VALUE]... [--json] [--wait-ms N] OP..."},
};

int Usage() {
  std::fprintf(stderr, "usage: quorlin-cli COMMAND [ARGS]\ncommands:\n");
  for (const SubCommand& c : kSubCommands) std::fprintf(stderr, "  quorlin-cli %s\n", c.usage);
  return quorlin::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  const quorlin::cli::Arguments args(argv + 2, argv + argc);
  for (const SubCommand& c : kSubCommands)
    if (name == c.name) return c.run(args);
  return Usage();
}
