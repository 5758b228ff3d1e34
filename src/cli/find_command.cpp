// quorlin-cli find --program-dir DIR [--wait-ms N]: the device search of the
// find button over the real serial ports. Prints the message panel; exits 0
// when at least one programmer connected, 1 when none did.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ops/port_search.h"
#include "app/startup.h"
#include "app_timers.h"
#include "cli_support.h"
#include "commands.h"
#include "link/channels.h"
#include "link/port_discovery.h"
#include "linux_port_lister.h"
#include "qt_serial_port.h"
#include "state/context.h"

namespace quorlin::cli {
namespace {

constexpr int kDefaultWaitMs = 2000;

void PrintPanel(const Context& ctx) {
  for (const std::string& line : ctx.panel.Lines()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int RunFind(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const auto programDir = TakeOption(args, "--program-dir", error);
  const auto wait = TakeOption(args, "--wait-ms", error);
  if (!error.empty()) return Fail(error);
  if (!programDir || !args.empty()) return Fail("usage: quorlin-cli find --program-dir DIR [--wait-ms N]");
  int waitMs = kDefaultWaitMs;
  if (wait && !ParseWaitMs(*wait, waitMs))
    return Fail("--wait-ms needs a number of milliseconds from 0 to 600000");

  std::error_code folderError;
  if (!std::filesystem::exists(*programDir, folderError))
    return Fail("the program folder does not exist: " + *programDir);
  if (!std::filesystem::is_directory(*programDir, folderError))
    return Fail("the program folder is not a folder: " + *programDir);

  ScriptedPrompter prompter;
  SystemClock clock;
  auto ctx = std::make_unique<Context>(prompter, clock, platform::MakeQtSerialPorts());
  platform::BindQtSerialPorts(*ctx);
  ctx->listFreeSerialPorts = [] { return platform::ListFreeSerialPorts(); };
  ctx->state.ProgramDir = *programDir;
  if (ctx->state.ProgramDir.empty() || ctx->state.ProgramDir.back() != '/') ctx->state.ProgramDir += '/';
  InitChannelTable(*ctx);

  platform::AppTimers timers(*ctx);
  timers.StartTimer1();
  BitBtnFindDevClick(*ctx);
  if (ctx->state.ChannelCount == 0) {
    PrintPanel(*ctx);
    std::fprintf(stderr, "quorlin-cli: no port to search: %s\n", ctx->controls.ComboBoxCOM.Text.c_str());
    return kExitFailure;
  }

  RunEventLoopUntil([&] { return SearchSettled(*ctx); }, waitMs);

  PrintPanel(*ctx);
  const bool found = ctx->state.DevicesFound > 0;
  CloseAllPorts(*ctx);
  return found ? kExitOk : kExitFailure;
}

}  // namespace quorlin::cli
