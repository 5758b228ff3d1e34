#include "app/startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "app/production_log.h"
#include "app/production_start.h"
#include "image/file_bytes.h"
#include "link/channels.h"
#include "link/port_discovery.h"
#include "link/replug.h"
#include "log/run_log.h"
#include "ops/engine_commands.h"
#include "ops/firmware_file.h"
#include "ops/port_search.h"
#include "ops/production_records.h"
#include "ops/watchdog.h"
#include "state/context.h"
#include "state/control_texts.h"
#include "state/gauge_layout.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

std::string WithSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void CheckFirmwareFile(Context& ctx) {
  const std::string path = ctx.state.ProgramDir + kFirmwareFileName;
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    LoadFirmwareFile(ctx, path);
    return;
  }
  ctx.state.FirmwareFileOk = 0;
  AddInfoLine(ctx.panel, ctx.clock, std::string("File of \"") + kFirmwareFileName + "\" not Found!");
  ctx.prompter.ShowBox(BoxKind::Information, FirmwareNotFoundText(ctx), BoxButtons::Ok);
}

}  // namespace

bool AllDownloadsDone(const AppState& s) {
  return s.DownloadsDone != 0 && s.DownloadsDone == s.DevicesFound;
}

void CloseMainWindow(Context& ctx) {
  if (ctx.closeMainWindow) {
    ctx.closeMainWindow();
  } else {
    FormClose(ctx);
  }
}

void FormShow(Context& ctx, const std::string& programDir, const std::vector<std::string>& arguments) {
  AppState& s = ctx.state;
  const LocalDateTime now = ctx.clock.Now();
  ctx.random.Seed(static_cast<uint32_t>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 1000 + now.Day));
  ctx.controls.ActiveChipPage = ChipPage::TabSheetChip;
  ctx.controls.ActiveOptionPage = OptionPage::TabShtSnNum;
  ctx.controls.PanelCRCVisible = false;
  ctx.controls.TabSheetBSL.Visible = false;
  // Every run-state field starts from its default but the language, chosen
  // before start-up (command line or saved setting) so that its first box
  // speaks it; the control texts and lists are part of the Controls record's
  // start-up state.
  const uint8_t english = s.LangEnglish;
  s = AppState{};
  s.LangEnglish = english;
  ApplyLanguage(ctx.controls, EnglishChosen(ctx));
  s.ProgramDir = WithSeparator(programDir);
  std::error_code error;
  std::filesystem::remove(s.ProgramDir + kResultFileName, error);
  ctx.images.MainImage.fill(0xFF);
  AddInfoLine(ctx.panel, ctx.clock, "Hello Quorlin User!------");
  InitChannelTable(ctx.channels, ctx.ports, ctx.state);
  BuildPortList(ctx);
  LayoutGauges(ctx.controls, ctx.state.ChannelCount);
  CheckFirmwareFile(ctx);
  ReadCommandLine(ctx.state, arguments);
  s.StartupPending = 1;
}

void ReadCommandLine(RunState& s, const std::vector<std::string>& arguments) {
  s.AutoExitAfterDownload = 0;
  if (arguments.empty()) {
    s.CmdLineMode = 0;
    return;
  }
  s.DownloadsDone = 0;
  s.CmdLineMode = 1;
  s.CmdArg1 = arguments[0];
  if (arguments.size() >= 2) {
    s.CmdArg2 = ToUpper(arguments[1]);
    if (s.CmdArg2 == "OFF") s.AutoExitAfterDownload = 1;
  }
}

void Timer2Timer(Context& ctx) {
  if (!ctx.state.StartupPending) return;
  ctx.state.StartupPending = 0;
  StartProductionLog(ctx);
  BitBtnFindDevClick(ctx);
}

void Timer1Timer(Context& ctx) {
  WatchdogTick(ctx);
  SyncRunLogJournal(ctx.runLogJournal);
  SearchTick(ctx.channels, ctx.state);
  ReplugTick(ctx.channels, ctx.deviceTree, ctx.replugLookTicks);
  ProductionStartTick(ctx);
  if (ctx.mainWindowClosed || ctx.resultFileFailed) return;
  const AppState& s = ctx.state;
  if (s.AutoExitAfterDownload && AllDownloadsDone(s)) {
    // A result file that cannot be written keeps the window open: the
    // production script would otherwise read no verdict at all.
    if (WriteResultFile(ctx, "Download Success")) CloseMainWindow(ctx);
  }
}

bool WriteResultFile(Context& ctx, const std::string& line) {
  const std::string path = ctx.state.ProgramDir + kResultFileName;
  const std::string error = WriteFileText(path, line + "\r\n");
  if (error.empty()) return true;
  if (!ctx.resultFileFailed) {
    ctx.resultFileFailed = true;
    // The reason names the file.
    const std::string text = "Cannot write the result file (" + line + "): " + error;
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, text, BoxKind::Error);
  }
  return false;
}

void SpdBtnExitClick(Context& ctx) {
  CloseAllPorts(ctx.channels);
  // The operator asked to leave: a result file that cannot be written has been
  // reported by WriteResultFile and does not keep the window open.
  std::ignore = WriteResultFile(ctx, AllDownloadsDone(ctx.state) ? "Download Success" : "Download Failed!");
  CloseMainWindow(ctx);
}

bool FormClose(Context& ctx) {
  InterruptChipAttempts(ctx.channels, ctx.state, ctx.records);
  CloseAllPorts(ctx.channels);
  const bool logWritten = WriteRunLog(ctx);
  ctx.mainWindowClosed = true;
  return logWritten;
}

}  // namespace quorlin
