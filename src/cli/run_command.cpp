// quorlin-cli run: the window's operations on every connected programmer,
// without the window. Start-up, the device search, the chip, the file and the
// operator's settings as the window has them, then each OP in order.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "app/control_registry.h"
#include "app/program_folder_lock.h"
#include "app/startup.h"
#include "app_timers.h"
#include "checksum_json.h"
#include "cli_support.h"
#include "commands.h"
#include "image/project_file.h"
#include "linux_port_lister.h"
#include "open_record_store.h"
#include "ops/chip_selection.h"
#include "ops/lock_guard.h"
#include "ops/object_file_load.h"
#include "ops/project_commands.h"
#include "qt_serial_port.h"
#include "quorlin_version.h"
#include "record_store_option.h"
#include "run_display.h"
#include "run_ops.h"
#include "serial_series_sql.h"
#include "state/context.h"
#include "state/text_format.h"
#include "stop_signals.h"

namespace quorlin::cli {
namespace {

constexpr int kDefaultWaitMs = 3000;
constexpr int kDisplayPeriodMs = 100;
// How long the end of a run waits for the last records to reach the database.
constexpr int kRecordsFlushMs = 5000;

constexpr const char* kRunUsage =
    "usage: quorlin-cli run --program-dir DIR (--chip NAME --file F | --project P.POV) [--set "
    "CONTROL=VALUE]... "
    "[--json] [--wait-ms N] [--expect N] [--allow-permanent-lock] [--records DB] [--sn-series NAME] "
    "[--station NAME] [--no-records] OP...";

// Boxes go to stderr and take the scripted default answer. The last one's
// text is kept: it says why an operation did not start.
class RunPrompter : public ScriptedPrompter {
 public:
  BoxAnswer ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) override {
    std::fprintf(stderr, "quorlin-cli: box: %s\n", text.c_str());
    lastBox = text;
    return ScriptedPrompter::ShowBox(kind, text, buttons);
  }
  std::string lastBox;
};

void PrintError(const std::string& text) {
  std::fprintf(stderr, "quorlin-cli: %s\n", text.c_str());
}

struct OpRequest {
  const RunOp* Op;
  std::string Value;
};

using WallClock = std::chrono::system_clock;

struct ChannelRun {
  std::string Port;
  bool Found = false;  // a programmer answered the search on this port
  bool Ran = false;
  bool Failed = false;
  std::optional<int> LastResultCode;
  std::optional<uint64_t> SerialNumber;            // the last one an automatic run gave the chip
  std::optional<WallClock::time_point> StartedAt;  // the first chain of this run
  std::optional<WallClock::time_point> EndedAt;    // the last chain's end
};

// ISO 8601 in UTC, to the millisecond.
QJsonValue IsoTime(const std::optional<WallClock::time_point>& time) {
  if (!time) return QJsonValue();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

struct RunRequest {
  std::string ProgramDir;
  std::string Chip;
  std::string File;
  std::string Project;  // chip, images and settings from a project file instead
  std::vector<std::string> Settings;
  bool Json = false;
  bool AllowPermanentLock = false;  // writes that lock chips for good may go out
  int WaitMs = kDefaultWaitMs;
  int Expect = 0;        // programmers that must be found, 0: no count
  std::string Records;   // the records database; empty: DIR/records.sqlite
  std::string SnSeries;  // the series the online serial numbers come from
  std::string Station;   // the station name in the records; empty: the host name
  bool NoRecords = false;
  std::map<std::string, std::string> Options;
  std::vector<OpRequest> Ops;
};

// The OP words as given, checked against the table of operations.
struct RunCommandLine {
  RunRequest Request;
  std::vector<std::string> OpWords;
};

// The request from the parsed command line; an empty error means a complete request.
RunRequest CompleteRun(RunCommandLine line, std::string& error) {
  RunRequest request = std::move(line.Request);
  const bool fromFile = !request.Chip.empty() && !request.File.empty() && request.Project.empty();
  const bool fromProject = !request.Project.empty() && request.Chip.empty() && request.File.empty();
  if (!(fromFile || fromProject)) {
    error = kRunUsage;
    return request;
  }
  if (const std::string problem = ProgramDirProblem(request.ProgramDir); !problem.empty()) {
    error = problem;
    return request;
  }
  if (request.Records.empty() && !request.NoRecords) request.Records = request.ProgramDir + "/records.sqlite";
  for (const std::string& word : line.OpWords) {
    std::string_view value;
    request.Ops.push_back({FindRunOp(word, value), std::string(value)});
  }
  return request;
}

// run --help: every operation with its line.
std::string OpsHelp() {
  std::string help = "OP, in the order given:\n";
  for (const RunOp& op : RunOps()) {
    std::string name = op.Name;
    if (name.ends_with('=')) name += "ADDR:LEN";
    help += "  " + name + std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') + op.Help + "\n";
  }
  return help +
         "Exit codes: 0 every operation ended well on every programmer found; 1 a failure, a refused "
         "operation, fewer programmers than --expect, an unwritten log or a stop signal; 2 bad use or bad "
         "input, before anything is sent.";
}

// The operations whose writes can lock chips for good.
LockingCommand LockingCommandOf(std::string_view op) {
  if (op == "program") return LockingCommand::Program;
  if (op == "auto") return LockingCommand::Auto;
  if (op == "nonmain") return LockingCommand::WriteNonmain;
  if (op == "fuse") return LockingCommand::Fuse;
  if (op == "download") return LockingCommand::Download;
  return LockingCommand::None;
}

bool AllIdle(const Context& ctx) {
  for (const Channel& ch : ctx.channels)
    if (ch.Busy) return false;
  return true;
}

// A chain that ended red, or that a receive error abandoned mid-step.
bool EndedFailed(const Context& ctx, int k) {
  return ctx.controls.Gauges[k].Colour == GaugeColour::Red || ctx.channels[k].StepState != StepCode::Idle;
}

struct RefusedOp {
  std::string Op;
  std::string Reason;
};

// The report without its exit code: taken before the ports close.
QJsonObject JsonReport(const Context& ctx, const std::string& project, const std::vector<ChannelRun>& runs,
                       const std::vector<RefusedOp>& refused) {
  QJsonArray channels;
  for (size_t k = 0; k < runs.size(); ++k) {
    const ChannelRun& run = runs[k];
    const Channel& ch = ctx.channels[k];
    QJsonObject entry;
    entry["Channel"] = static_cast<int>(k + 1);
    entry["Port"] = QString::fromStdString(run.Port);
    entry["Connected"] = ch.Connected != 0;
    entry["Outcome"] = !run.Ran ? (run.Found ? "idle" : "not-found") : run.Failed ? "failed" : "good";
    entry["LastResultCode"] = run.LastResultCode ? QJsonValue(*run.LastResultCode) : QJsonValue();
    QJsonArray lines;
    for (const std::string& line : ChannelLines(ctx, static_cast<int>(k)))
      lines.append(QString::fromStdString(line));
    entry["Lines"] = lines;
    entry["OkCount"] = ch.OkCount;
    entry["NgCount"] = ch.NgCount;
    entry["StandaloneOk"] = ch.OkCount;
    entry["StandaloneNg"] = ch.NgCount;
    if (run.SerialNumber)
      entry["SerialNumber"] =
          QString::fromStdString(Format("0x%08llX", static_cast<unsigned long long>(*run.SerialNumber)));
    entry["StartedAt"] = IsoTime(run.StartedAt);
    entry["EndedAt"] = IsoTime(run.EndedAt);
    entry["DurationMs"] =
        run.StartedAt && run.EndedAt
            ? QJsonValue(static_cast<qint64>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(*run.EndedAt - *run.StartedAt)
                      .count()))
            : QJsonValue();
    channels.append(entry);
  }
  const AppState& s = ctx.state;
  QJsonObject out;
  out["Version"] = QUORLIN_VERSION;
  out["ChipName"] = QString::fromStdString(s.ChipName);
  out["ObjFileName"] = QString::fromStdString(s.ObjFileName);
  out["Project"] = project.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(project));
  AddChecksumFields(out, s);
  out["Channels"] = channels;
  out["TotalOk"] = ctx.state.TotalOk;
  out["TotalNg"] = ctx.state.TotalNg;
  QJsonArray refusedOps;
  for (const RefusedOp& op : refused)
    refusedOps.append(
        QJsonObject{{"Op", QString::fromStdString(op.Op)}, {"Reason", QString::fromStdString(op.Reason)}});
  out["Refused"] = refusedOps;
  return out;
}

class Run {
 public:
  explicit Run(RunRequest request)
      : request_(std::move(request)),
        ctx_(std::make_unique<Context>(prompter_, clock_, platform::MakeQtSerialPorts())),
        session_{*ctx_, request_.Options},
        timers_(*ctx_) {
    platform::BindQtSerialPorts(*ctx_);
    UseCliLanguage(*ctx_);
    ctx_->listFreeSerialPorts = [] { return platform::ListFreeSerialPorts(); };
    live_ = !request_.Json && isatty(STDOUT_FILENO);
    if (!request_.Json && !live_) ctx_->panel.SetObserver([this] { printer_.PrintNew(*ctx_); });
  }
  // Closing as the window closes: the ports, then this run's log.
  ~Run() {
    if (shown_ && !ctx_->mainWindowClosed) FormClose(*ctx_);
  }

  int Execute() {
    // Before anything in the folder is touched: a second station there would
    // take over the first one's run log and delete its result file.
    std::string busy;
    if (!folderLock_.Take(*ctx_, request_.ProgramDir, busy)) return Fail(busy);
    if (const int code = OpenRecords(); code != kExitOk) return code;
    shown_ = true;
    FormShow(*ctx_, request_.ProgramDir, {});
    timers_.StartTimer1();
    timers_.StartTimer2();
    QElapsedTimer searching;
    searching.start();
    RunEventLoopUntil([this] { return !ctx_->state.StartupPending; }, request_.WaitMs);
    // Chip, file and settings load while the search settles and the
    // programmers answer.
    if (const int code = Prepare(); code != kExitOk) return code;
    RunEventLoopUntil([this] { return SearchSettled(*ctx_); },
                      std::max<int>(0, request_.WaitMs - static_cast<int>(searching.elapsed())));

    runs_.resize(std::min<size_t>(ctx_->state.ChannelCount, kChannelCount));
    // The port each channel opened: the list loses the entries of lost ports.
    for (size_t k = 0; k < runs_.size(); ++k) {
      runs_[k].Port = ctx_->channels[k].Port->Name();
      runs_[k].Found = ctx_->channels[k].Connected != 0;
    }
    if (StopSignal() != 0) return Finish(Stopped({}));
    CheckExpected();
    RecordSearchUpgrades();
    if (StopSignal() != 0) return Finish(Stopped({}));
    std::optional<LiveDisplay> display;
    if (live_) display.emplace(PortsOf(runs_));
    for (const OpRequest& request : request_.Ops) {
      if (const int code = RunOne(request, display); code != kExitOk) return Finish(code);
    }
    return Finish(Verdict());
  }

 private:
  // Records are not worth a stopped line: a store that cannot be opened only
  // warns. A run that takes its numbers from a series cannot do without it.
  int OpenRecords() {
    if (request_.NoRecords) return kExitOk;
    std::string error;
    store_ = OpenRecordStore({request_.Records, request_.Station}, error);
    if (store_ && !request_.SnSeries.empty() && !store_->FindSeries(request_.SnSeries, error)) {
      if (error.empty()) error = records::NoSuchSeries(request_.SnSeries);
      store_.reset();
    }
    if (!store_) {
      if (!request_.SnSeries.empty())
        return Fail("no numbers from the serial number series, the run did not start: " + error);
      PrintError("the production records are not open, this run is not recorded: " + error);
      return kExitOk;
    }
    ctx_->records = store_.get();
    ctx_->serialSeries = request_.SnSeries;
    return kExitOk;
  }

  // Waits a bounded time for the rows still queued and closes the store; a
  // loss, rows still queued then included, is reported, never silent.
  uint64_t FlushRecords() {
    if (!store_) return 0;
    bool flushed = false;
    const uint64_t lost = store_->Close(kRecordsFlushMs, flushed);
    if (!flushed || lost > 0) {
      const std::string count = std::to_string(lost);
      PrintError(flushed ? count + " production record writes did not reach " + store_->Where()
                         : "not every production record reached " + store_->Where());
    }
    return lost;
  }

  // Chip and file, or the project; kExitUsage with a message on bad input.
  int LoadSetup() {
    if (!request_.Project.empty()) {
      const int result = LoadProjectFromPath(*ctx_, request_.Project).Result;
      if (result == kProjectOk) return kExitOk;
      return Fail("cannot load " + request_.Project + ": " + ctx_->panel.Lines().back());
    }
    std::string error;
    if (!SelectChipByName(*ctx_, request_.Chip, error)) return Fail(error);
    const ObjectFileLoad load = LoadObjectFileAt(*ctx_, request_.File, kReadPastBadLines);
    if (load.Result != ObjectFileLoad::Outcome::Loaded)
      return Fail("cannot load " + request_.File + (load.Error.empty() ? "" : ": " + load.Error));
    return kExitOk;
  }

  // The setup, then the settings; kExitUsage with a message on bad input.
  int Prepare() {
    // No operator answers a question here: only the command line allows a lock for good.
    ctx_->state.LockPolicy =
        request_.AllowPermanentLock ? PermanentLockPolicy::Allow : PermanentLockPolicy::Refuse;
    if (const int code = LoadSetup(); code != kExitOk) return code;
    std::string error;
    for (const std::string& setting : request_.Settings) {
      const size_t eq = setting.find('=');
      const std::string reason = SetControl(*ctx_, setting.substr(0, eq), setting.substr(eq + 1));
      if (!reason.empty()) return Fail("--set " + setting + ": " + reason);
    }
    // A lock for good is refused before any operation starts, so no
    // programmer gets a command of this run.
    for (const OpRequest& request : request_.Ops)
      if (!request_.AllowPermanentLock &&
          LocksForever(ctx_->controls, ctx_->images, ctx_->state, LockingCommandOf(request.Op->Name)).Any())
        return Fail(std::string(request.Op->Name) + ": " + PermanentLockRefusedText(*ctx_));
    for (const OpRequest& request : request_.Ops)
      if (request.Op->Check != nullptr && !request.Op->Check(session_, request.Value, error))
        return Fail(std::string(request.Op->Name) + ": " + error);
    return kExitOk;
  }

  int RunOne(const OpRequest& request, std::optional<LiveDisplay>& display) {
    for (Channel& ch : ctx_->channels) ch.LastResultCode = -1;
    std::string error;
    prompter_.lastBox.clear();
    const size_t panelLines = ctx_->panel.Lines().size();
    if (!request.Op->Start(session_, request.Value, error))
      return Fail(std::string(request.Op->Name) + ": " + error);
    if (!request.Op->OneProgrammer) allProgrammers_ = true;
    std::vector<bool> running(runs_.size());
    for (size_t k = 0; k < runs_.size(); ++k) {
      running[k] = ctx_->channels[k].Busy != 0;
      if (running[k] && !runs_[k].StartedAt) runs_[k].StartedAt = WallClock::now();
      // The chain's number is dropped when it ends: taken as it starts.
      if (running[k] && ctx_->channels[k].Serial.Active)
        runs_[k].SerialNumber = ctx_->channels[k].Serial.Number;
    }
    if (AllIdle(*ctx_)) {
      Refuse(request.Op->Name, panelLines);
      return kExitOk;
    }
    // Each channel's outcome is taken the moment its chain ends: after a
    // download, the programmer's own progress reports soon recolour its gauge.
    const auto settled = [&] {
      for (size_t k = 0; k < runs_.size(); ++k) {
        if (!running[k] || ctx_->channels[k].Busy) continue;
        Record(k);
        running[k] = false;
      }
      return AllIdle(*ctx_);
    };
    if (display) {
      QTimer redraw;
      QObject::connect(&redraw, &QTimer::timeout, [&] { display->Draw(*ctx_); });
      redraw.start(kDisplayPeriodMs);
      RunEventLoopUntil(settled, -1);
      display->Draw(*ctx_);
    } else {
      RunEventLoopUntil(settled, -1);
    }
    if (StopSignal() != 0) return Stopped(running);
    if (request.Op->Finish != nullptr && !request.Op->Finish(session_, error)) {
      std::fprintf(stderr, "quorlin-cli: %s: %s\n", request.Op->Name, error.c_str());
      outputFailed_ = true;
    }
    return StopSignal() != 0 ? Stopped({}) : kExitOk;
  }

  // An operation that started no channel: its preconditions were not met.
  // The reason is the box it showed, else the panel line it added.
  void Refuse(const char* op, size_t panelLinesBefore) {
    const std::vector<std::string>& lines = ctx_->panel.Lines();
    std::string reason = prompter_.lastBox;
    if (reason.empty() && lines.size() > panelLinesBefore) reason = lines.back();
    if (reason.empty()) reason = "no channel started";
    PrintError(std::string(op) + ": refused: " + reason);
    refused_.push_back({op, reason});
  }

  // Fewer programmers answered than the operator said are there.
  void CheckExpected() {
    const auto found = std::count_if(runs_.begin(), runs_.end(), [](const ChannelRun& r) { return r.Found; });
    if (found >= request_.Expect) return;
    tooFew_ = true;
    const std::string counts = std::to_string(request_.Expect) + " / " + std::to_string(found);
    PrintError("fewer programmers found than expected (expected / found): " + counts);
  }

  // A stop signal came: the channels still at work did not finish.
  int Stopped(const std::vector<bool>& running) {
    for (size_t k = 0; k < running.size(); ++k) {
      if (!running[k] || !ctx_->channels[k].Busy) continue;
      runs_[k].Ran = true;
      runs_[k].Failed = true;
    }
    const std::string signal = std::to_string(StopSignal());
    PrintError("stopped by signal " + signal);
    return kExitFailure;
  }

  // A programmer that announced it awaits its firmware was upgraded by the
  // search itself (it is connected without having been found): that chain
  // belongs to this run's outcome, however fast it ended.
  void RecordSearchUpgrades() {
    std::vector<size_t> upgraded;
    for (size_t k = 0; k < runs_.size(); ++k)
      if (ctx_->channels[k].Connected && !ctx_->channels[k].ProgrammerFound) upgraded.push_back(k);
    if (upgraded.empty()) return;
    RunEventLoopUntil([this] { return AllIdle(*ctx_); }, -1);
    for (size_t k : upgraded) Record(k);
  }

  void Record(size_t k) {
    ChannelRun& run = runs_[k];
    const bool failed = EndedFailed(*ctx_, static_cast<int>(k));
    run.Ran = true;
    run.Failed = run.Failed || failed;
    run.EndedAt = WallClock::now();
    if (!run.StartedAt) run.StartedAt = run.EndedAt;
    const int code = ctx_->channels[k].LastResultCode;
    run.LastResultCode = code >= 0 ? std::optional<int>(code) : failed ? std::nullopt : std::optional<int>(0);
  }

  int Verdict() const {
    bool anyConnected = false;
    for (size_t k = 0; k < runs_.size(); ++k) {
      if (!ctx_->channels[k].Connected && !runs_[k].Ran) continue;
      anyConnected = true;
      // A programmer left idle fails the run only when an operation was meant for every one.
      if (runs_[k].Failed || (!runs_[k].Ran && allProgrammers_)) return kExitFailure;
    }
    return anyConnected && !outputFailed_ && !tooFew_ && refused_.empty() ? kExitOk : kExitFailure;
  }

  // Closes as the window closes; a run log that could not be written fails
  // the run, since the line's records of these chips are lost.
  int Finish(int exitCode) {
    QJsonObject report = JsonReport(*ctx_, request_.Project, runs_, refused_);
    const bool logWritten = FormClose(*ctx_);
    if (!logWritten) {
      PrintError("the production log could not be written");
      exitCode = std::max(exitCode, kExitFailure);
    }
    report["LogWritten"] = logWritten;
    report["RecordsLost"] = static_cast<qint64>(FlushRecords());
    report["ExitCode"] = exitCode;
    if (request_.Json) PrintJson(report);
    return exitCode;
  }

  static std::vector<std::string> PortsOf(const std::vector<ChannelRun>& runs) {
    std::vector<std::string> ports;
    for (const ChannelRun& run : runs) ports.push_back(run.Port);
    return ports;
  }

  RunRequest request_;
  RunPrompter prompter_;
  SystemClock clock_;
  // Outlives the context, whose closing still ends attempts.
  std::unique_ptr<SqlRecordStore> store_;
  std::unique_ptr<Context> ctx_;
  RunSession session_;
  platform::AppTimers timers_;
  bool live_ = false;
  PanelPrinter printer_;
  std::vector<ChannelRun> runs_;
  std::vector<RefusedOp> refused_;
  bool outputFailed_ = false;
  bool tooFew_ = false;
  bool allProgrammers_ = false;  // an operation of this run works on every programmer
  ProgramFolderLock folderLock_;
  bool shown_ = false;
};

int RunRun(RunCommandLine line) {
  std::string error;
  RunRequest request = CompleteRun(std::move(line), error);
  if (!error.empty()) return Fail(error);
  WatchStopSignals();
  Run run(std::move(request));
  return run.Execute();
}

}  // namespace

void AddRunCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "run",
      "Start up on the programmers listed for a program folder, take the chip and file (or a "
      "project) and the settings, then run each OP on every programmer found");
  auto line = std::make_shared<RunCommandLine>();
  RunRequest& request = line->Request;
  command->add_option("OP", line->OpWords, "The operations, in order (listed below)")
      ->required()
      ->check([](const std::string& word) {
        std::string_view value;
        return FindRunOp(word, value) == nullptr ? "unknown operation or option: " + word : std::string();
      });
  command
      ->add_option("--program-dir", request.ProgramDir, "The program folder (ConfigFxz.ini lists the ports)")
      ->required();
  CLI::Option* chip =
      command->add_option("--chip", request.Chip, "The chip's name as the chip table spells it");
  CLI::Option* file = command->add_option("--file", request.File, "The object file to load");
  CLI::Option* project = command
                             ->add_option("--project", request.Project,
                                          "Take chip, image and settings "
                                          "from this project file instead")
                             ->type_name("P.POV");
  project->excludes(chip)->excludes(file);
  AddSettingsOption(*command, request.Settings);
  command->add_flag("--json", request.Json, "Print the report as JSON on stdout at the end");
  AddWaitOption(*command, request.WaitMs);
  command
      ->add_option("--expect", request.Expect,
                   "Fail (exit 1) when fewer than N (1 to 10) programmers are found")
      ->type_name("N")
      ->check(CLI::Range(1, kChannelCount).description(""));
  command->add_flag("--allow-permanent-lock", request.AllowPermanentLock,
                    "Let writes that lock chips for good go out (fuse, NONMAIN without a way back)");
  CLI::Option* records = AddRecordsOption(*command, request.Records, " (default DIR/records.sqlite)");
  CLI::Option* series =
      command
          ->add_option("--sn-series", request.SnSeries,
                       "Take the online serial numbers from this series of the records database; the run "
                       "does not start without it")
          ->type_name("NAME");
  command
      ->add_option("--station", request.Station, "The station's name in the records (default: the host name)")
      ->type_name("NAME");
  command->add_flag("--no-records", request.NoRecords, "Record nothing of this run")
      ->excludes(records)
      ->excludes(series);
  for (const RunOption& option : RunOptions())
    command->add_option_function<std::string>(
        option.Name,
        [&request, name = std::string(option.Name)](const std::string& value) {
          request.Options[name] = value;
        },
        option.Help);
  command->footer(OpsHelp());
  command->callback([line, &exitCode] { exitCode = RunRun(std::move(*line)); });
}

}  // namespace quorlin::cli
