#include "app/production_start.h"

#include <filesystem>
#include <system_error>

#include "app/startup.h"
#include "image/project_file.h"
#include "link/channels.h"
#include "ops/engine_commands.h"
#include "ops/project_commands.h"
#include "ops/standalone_download.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// A run with exit-when-done always ends: with its status and, when a download
// was meant to happen, the verdict in the result file.
void EndRun(Context& ctx, int status) {
  ctx.state.ProductionAwaiting = 0;
  if (status != kProductionRefused &&
      !WriteResultFile(ctx, status == kProductionGood ? "Download Success" : "Download Failed!"))
    status = kProductionFailed;
  ctx.exitCode = status;
  CloseMainWindow(ctx);
}

// Refuses the start; a run that ends by itself ends with status.
void Stop(Context& ctx, const std::string& text, int status) {
  WarnOperator(ctx.panel, ctx.clock, ctx.prompter, text);
  if (ctx.state.ProductionExit) EndRun(ctx, status);
}

// Loads the project and, when asked, starts the download as the operator's
// download command does.
void RunProductionStart(Context& ctx, int found) {
  AppState& s = ctx.state;
  std::error_code error;
  if (!std::filesystem::is_regular_file(s.ProductionProject, error)) {
    Stop(ctx, Format("File of %s is not found!", s.ProductionProject.c_str()), kProductionRefused);
    return;
  }
  if (LoadProjectFromPath(ctx, s.ProductionProject).Result != kProjectOk) {
    Stop(ctx, PickText(ctx, TextId::ProjectNotLoaded), kProductionRefused);
    return;
  }
  if (!s.ProductionDownload) return;
  if (found == 0) {
    Stop(ctx, PickText(ctx, TextId::NoProgrammerFound), kProductionFailed);
    return;
  }
  SpdBtnDownLoadClick(ctx);
  s.ProductionAwaiting = s.ProductionExit;
}

// Every found programmer has ended its download: the verdict is in.
void ProductionEndTick(Context& ctx) {
  const AppState& s = ctx.state;
  if (!s.ProductionAwaiting) return;
  for (int k = 0; k < s.ChannelCount; ++k)
    if (ctx.channels[k].ProgrammerFound && ctx.channels[k].Busy) return;
  EndRun(ctx, AllDownloadsDone(s) ? kProductionGood : kProductionFailed);
}

}  // namespace

std::string CheckProductionOptions(const ProductionOptions& options) {
  if (options.Download && options.ProjectPath.empty()) return "--download needs --project P.POV";
  if (options.ExitWhenDone && !options.Download) return "--exit-when-done needs --download";
  return "";
}

void ArmProductionStart(AppState& s, const ProductionOptions& options) {
  if (options.ProjectPath.empty()) return;
  s.ProductionProject = options.ProjectPath;
  s.ProductionDownload = options.Download ? 1 : 0;
  s.ProductionPending = 1;
  s.ProductionAnswerTicks = kProductionAnswerTicks;
  s.ProductionExit = options.ExitWhenDone ? 1 : 0;
  // Unattended: the informational boxes would wait for a click nobody gives.
  // A project loaded for an operator keeps them.
  if (options.Download) s.CmdLineMode = 1;
}

void ProductionStartTick(Context& ctx) {
  AppState& s = ctx.state;
  ProductionEndTick(ctx);
  if (!s.ProductionPending) return;
  // Until the identity requests of a search are out, the programmers have
  // not been asked yet; a search the operator starts again restarts the wait.
  if (s.StartupPending || s.SearchSettleTicks != 0) {
    s.ProductionAnswerTicks = kProductionAnswerTicks;
    return;
  }
  int found = 0;
  for (int k = 0; k < s.ChannelCount; ++k) found += ctx.channels[k].ProgrammerFound;
  if (found < s.ChannelCount && s.ProductionAnswerTicks > 0) {
    --s.ProductionAnswerTicks;
    return;
  }
  s.ProductionPending = 0;
  for (int k = 0; k < s.ChannelCount; ++k) {
    if (!ctx.channels[k].ProgrammerFound)
      PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, k, PickText(ctx, TextId::NoProgrammerOnPort));
  }
  RunProductionStart(ctx, found);
}

}  // namespace quorlin
