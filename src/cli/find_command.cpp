// quorlin-cli find --program-dir DIR [--wait-ms N]: the device search of the
// find button over the real serial ports. Prints the message panel; exits 0
// when at least one programmer connected, 1 when none did.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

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
constexpr int kMaxWaitMs = 600000;
constexpr int kPollMs = 10;

bool ParseWait(const std::string& text, int& waitMs) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, waitMs);
  return error == std::errc() && at == end && waitMs >= 0 && waitMs <= kMaxWaitMs;
}

// Every listed port has been asked and every open one has answered.
bool SearchSettled(const Context& ctx) {
  if (ctx.state.SearchSettleTicks != 0) return false;
  for (const Channel& ch : ctx.channels)
    if (ch.Port != nullptr && ch.Port->IsOpen() && !ch.Connected) return false;
  return true;
}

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
  if (wait && !ParseWait(*wait, waitMs))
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

  QEventLoop loop;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (SearchSettled(*ctx) || elapsed.elapsed() >= waitMs) loop.quit();
  });
  poll.start(kPollMs);
  loop.exec();

  PrintPanel(*ctx);
  const bool found = ctx->state.DevicesFound > 0;
  CloseAllPorts(*ctx);
  return found ? kExitOk : kExitFailure;
}

}  // namespace quorlin::cli
