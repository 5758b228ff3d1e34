#pragma once
// The quorlin-sim command line: how many programmers, where their connection
// file goes, the chip in their sockets, and per programmer its faults and its
// standalone outcomes.

#include <optional>
#include <string>
#include <vector>

#include "sim_chip.h"
#include "sim_faults.h"
#include "standalone.h"

namespace quorlin::sim {

inline constexpr int kMaxProgrammers = 64;

// A cable pulled and plugged back into the same socket: after AfterFrames
// frames the line goes away for GoneMs, then a new line comes up behind the
// same stable link in the program folder.
struct ReplugPlan {
  int AfterFrames = 0;
  int GoneMs = 0;
};

struct ProgrammerSetup {
  FaultPlan Faults;
  std::vector<Outcome> Outcomes;
  std::optional<ReplugPlan> Replug;
};

struct SimOptions {
  int Count = 0;
  std::string ProgramDir;
  std::string ModelText;
  std::optional<ChipType> Chip;
  bool WireRate = false;
  bool ReplaceConfig = false;
  std::string DumpDir;
  int StandaloneIntervalMs = 20;
  std::vector<ProgrammerSetup> Programmers;  // Count entries
};

inline constexpr const char* kSimUsage =
    "usage: quorlin-sim --count N --program-dir DIR [options]\n"
    "Serves N simulated programmers on pseudo-terminals, lists them in DIR/ConfigFxz.ini and runs until\n"
    "SIGINT, SIGTERM or SIGHUP; SIGUSR1 writes the memory dump at once. Exit codes: 0 stopped cleanly,\n"
    "1 a failure, 2 bad use or bad input.\n"
    "  --count N                 how many programmers, 1 to 64\n"
    "  --program-dir DIR         the program folder whose ConfigFxz.ini lists them\n"
    "  --model TEXT              identity text of every programmer (default \"Quorlin V1.0\";\n"
    "                            \"Fenlix200XXX\" awaits a firmware upgrade)\n"
    "  --chip NAME               that chip in every socket; commands for another chip are refused\n"
    "  --wire-rate               pace both directions at 1,000,000 baud, 11 bits a byte\n"
    "  --replace-config          replace a ConfigFxz.ini that quorlin-sim did not write; it is put back on "
    "exit\n"
    "  --dump-dir DIR            write every programmer's memories there on exit and on SIGUSR1\n"
    "  --fault Ck=KIND[:K]       KIND silent, bad-check, torn-frame or vanish, from the frame after K "
    "(default 0)\n"
    "  --fail Ck=STEP:CODE       answer status CODE at STEP (blank, erase, program, verify, fuse, info, "
    "nonmain,\n"
    "                            bsl, read, read-info, read-bsl, read-addr, dssm, download, firmware)\n"
    "  --slow Ck=MS              hold every reply back MS milliseconds\n"
    "  --standalone Ck=LIST      after a download and reset, program chips on its own: LIST is a comma list "
    "of\n"
    "                            OK, NG (status 0x31) or NG:CODE, each optionally N* repeated "
    "(45*OK,5*NG:0x34)\n"
    "  --standalone-interval-ms MS  time per standalone chip (default 20)\n"
    "  --replug Ck=K:MS          after K frames the line goes away for MS milliseconds, then comes back\n"
    "                            behind the same link DIR/quorlin-sim-Ck, which ConfigFxz.ini lists\n"
    "  --help                    print this help and exit\n"
    "  --version                 print the version and exit\n"
    "  Ck names programmer k (C1 is DEV1); \"all\" names every programmer.\n";

// Parses argv[1..argc); false with a reason on bad input.
bool ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error);

// An outcome list as --standalone spells it.
std::optional<std::vector<Outcome>> ParseOutcomes(const std::string& text);

}  // namespace quorlin::sim
