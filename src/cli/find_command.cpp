// quorlin-cli find --program-dir DIR [--wait-ms N]: the device search of the
// find button over the real serial ports. Prints the message panel; exits 0
// when at least one programmer connected, 1 when none did.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/startup.h"
#include "app_timers.h"
#include "cli_support.h"
#include "commands.h"
#include "link/channels.h"
#include "link/port_discovery.h"
#include "linux_port_lister.h"
#include "ops/port_search.h"
#include "qt_serial_port.h"
#include "state/context.h"

namespace quorlin::cli {
namespace {

// The default for --wait-ms, in milliseconds.
constexpr int kDefaultWaitMs = 2000;

void PrintPanel(const Context& ctx) {
  for (const std::string& line : ctx.panel.Lines()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

struct FindRequest {
  std::string ProgramDir;
  int WaitMs = kDefaultWaitMs;
};

int RunFind(const FindRequest& request) {
  const int waitMs = request.WaitMs;
  if (const std::string problem = ProgramDirProblem(request.ProgramDir); !problem.empty())
    return Fail(problem);

  ScriptedPrompter prompter;
  SystemClock clock;
  // Unlike Headless, this context gets Qt serial ports and the real lister of free ports.
  auto ctx = std::make_unique<Context>(prompter, clock, platform::MakeQtSerialPorts());
  UseCliLanguage(*ctx);
  platform::BindQtSerialPorts(*ctx);
  ctx->listFreeSerialPorts = [] { return platform::ListFreeSerialPorts(); };
  ctx->state.ProgramDir = request.ProgramDir;
  // Ensures a trailing slash, so "/opt/prog" becomes "/opt/prog/".
  if (ctx->state.ProgramDir.empty() || ctx->state.ProgramDir.back() != '/') ctx->state.ProgramDir += '/';
  // Built after ProgramDir is set, because the channel table is made from that state.
  InitChannelTable(ctx->channels, ctx->ports, ctx->state);

  // timers lives until RunFind returns, so its timer keeps running through the event loop below.
  platform::AppTimers timers(*ctx);
  timers.StartTimer1();
  BitBtnFindDevClick(*ctx);
  // With no channel to search, the panel is still printed and the exit is 1.
  if (ctx->state.ChannelCount == 0) {
    PrintPanel(*ctx);
    std::fprintf(stderr, "quorlin-cli: no port to search: %s\n", ctx->controls.ComboBoxCOM.Text.c_str());
    return kExitFailure;
  }

  // Waits until SearchSettled holds, waitMs have passed or a stop signal comes; the result is read
  // from state in every case, so a timeout reports whatever had connected by then.
  RunEventLoopUntil([&] { return SearchSettled(*ctx); }, waitMs);

  PrintPanel(*ctx);
  // DevicesFound is read before the ports are closed.
  const bool found = ctx->state.DevicesFound > 0;
  CloseAllPorts(ctx->channels);
  return found ? kExitOk : kExitFailure;
}

}  // namespace

void AddFindCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "find",
      "Search the programmers listed for a program folder, as the find button does; prints the "
      "message panel, exits 0 when one or more answered, 1 when none did");
  auto request = std::make_shared<FindRequest>();
  command
      ->add_option("--program-dir", request->ProgramDir, "The program folder (ConfigFxz.ini lists the ports)")
      ->required();
  AddWaitOption(*command, request->WaitMs);
  command->callback([request, &exitCode] { exitCode = RunFind(*request); });
}

}  // namespace quorlin::cli
