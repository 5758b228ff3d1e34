/*
 * Reads, writes and applies the log configuration file, a CR LF text that opens with [ConfigLog]
 * and closes with [EndCfg], moving its settings into and out of the LogCfg controls.
 * ApplyLogEnables keeps the dependent controls enabled or disabled to match, after loading, on
 * each showing and on each click. Closing the dialog writes the file and makes the run follow it.
 */
#include "app/log_config.h"

#include <string_view>

#include "app/production_log.h"
#include "image/file_bytes.h"
#include "log/log_files.h"
#include "log/run_log.h"
#include "state/context.h"
#include "state/control_texts.h"

namespace quorlin {
namespace {

// Far more than the six lines the file holds.
constexpr size_t kLogConfigReadLimit = 64 * 1024;
constexpr std::string_view kSpcFile = "SpcFile=";

std::string LogConfigPath(const RunState& run) {
  return run.ProgramDir + kLogConfigFileName;
}

// The customer-mode controls are usable only while the log is on and the
// operator names the file.
void ApplyLogEnables(LogCfgForm& f) {
  const bool on = f.CheckBoxLog.Checked;
  // Customer mode counts only while logging is on, so turning the log off disables all three
  // dependent controls.
  const bool customer = on && f.RadioGrpCreat.ItemIndex == kLogCreateCustomer;
  f.RadioGrpCreat.Enabled = on;
  f.RadioGrpMod.Enabled = customer;
  f.SpeedButtonOP.Enabled = customer;
  f.EditLogName.Enabled = customer;
}

void ApplyConfigLine(LogCfgForm& f, std::string_view line) {
  if (line == "EnLog") {
    f.CheckBoxLog.Checked = true;
  } else if (line == "DnLog") {
    f.CheckBoxLog.Checked = false;
  } else if (line == "System") {
    f.RadioGrpCreat.ItemIndex = kLogCreateSystem;
  } else if (line == "Customer") {
    f.RadioGrpCreat.ItemIndex = kLogCreateCustomer;
  } else if (line == "CusDef0" || line == "CusDef1" || line == "CusDef2") {
    // The last character gives the mode: "CusDef2" sets position 2.
    f.RadioGrpMod.ItemIndex = line.back() - '0';
  } else if (line.starts_with(kSpcFile)) {
    // Everything after "SpcFile=" is the file name, spaces included.
    f.EditLogName.Text = std::string(line.substr(kSpcFile.size()));
  }
}

}  // namespace

void LoadLogConfig(LogCfgForm& form, const RunState& run) {
  const FileBytes file = ReadFileBytes(LogConfigPath(run), kLogConfigReadLimit);
  if (!file.Ok) return;
  ApplyLogConfigText(form,
                     std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()));
}

void ApplyLogConfigText(LogCfgForm& f, std::string_view text) {
  bool first = true;
  // The <= runs one more pass after a final newline, on an empty line that matches nothing.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Strips the CR of a CR LF line so the comparisons match files written by LogConfigText.
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    if (first) {
      // A text whose first line is not the header returns before ApplyLogEnables, leaving every
      // control untouched.
      if (line != "[ConfigLog]") return;
      first = false;
      continue;
    }
    // Lines after [EndCfg], and unrecognised lines, change nothing.
    if (line == "[EndCfg]") break;
    ApplyConfigLine(f, line);
  }
  ApplyLogEnables(f);
}

std::string LogConfigText(const Controls& controls) {
  const LogCfgForm& f = controls.LogCfg;
  std::string text = "[ConfigLog]\r\n";
  text += f.CheckBoxLog.Checked ? "EnLog\r\n" : "DnLog\r\n";
  // System mode writes no mode or file name, so reloading leaves those controls as they were.
  if (f.RadioGrpCreat.ItemIndex == kLogCreateCustomer) {
    text += "Customer\r\n";
    text += "CusDef" + std::to_string(f.RadioGrpMod.ItemIndex) + "\r\n";
    text += std::string(kSpcFile) + f.EditLogName.Text + "\r\n";
  } else {
    text += "System\r\n";
  }
  text += "[EndCfg]\r\n";
  return text;
}

void LogCfgFormShow(Context& ctx) {
  LogCfgForm& f = ctx.controls.LogCfg;
  // A default-constructed form supplies the captions and item lists, which ApplyLanguage then sets
  // for the chosen language.
  const LogCfgForm texts;
  f.Caption = texts.Caption;
  f.CheckBoxLog.Text = texts.CheckBoxLog.Text;
  f.RadioGrpCreat.Caption = texts.RadioGrpCreat.Caption;
  f.RadioGrpCreat.Items = texts.RadioGrpCreat.Items;
  f.RadioGrpMod.Caption = texts.RadioGrpMod.Caption;
  f.RadioGrpMod.Items = texts.RadioGrpMod.Items;
  ApplyLanguage(ctx.controls, EnglishChosen(ctx));
  ApplyLogEnables(f);
}

void CheckBoxLogClick(Context& ctx) {
  ApplyLogEnables(ctx.controls.LogCfg);
}

void RadioGrpCreatClick(Context& ctx) {
  LogCfgForm& f = ctx.controls.LogCfg;
  // Each change of creation mode resets the file mode to New.
  f.RadioGrpMod.ItemIndex = kLogModeNew;
  ApplyLogEnables(f);
}

void SpeedButtonOPClick(Context& ctx) {
  FileDialogRequest request;
  request.DefaultExt = "*.log";
  request.Filter = "All Log Files(*.Log,*.Txt)|*.log;*.Txt";
  // A save dialog: the log file may be one that does not exist yet. Naming an
  // existing one replaces nothing: the dialog's mode says what the log does.
  request.ConfirmReplace = false;
  const FileDialogAnswer answer = ctx.prompter.SaveFile(request);
  if (answer.Accepted) ctx.controls.LogCfg.EditLogName.Text = answer.Path;
}

bool LogCfgOKClick(Context& ctx) {
  const LogCfgForm& f = ctx.controls.LogCfg;
  if (f.RadioGrpCreat.ItemIndex == kLogCreateCustomer && f.EditLogName.Text.empty()) {
    ctx.prompter.ShowBox(BoxKind::Information, PickText(ctx, TextId::LogNameMissing), BoxButtons::Ok);
    return false;
  }
  return true;
}

void LogCfgFormClose(Context& ctx) {
  const std::string path = LogConfigPath(ctx.state);
  const std::string text = LogConfigText(ctx.controls);
  // The write's result goes to NoteLogWrite, and the run follows the configuration whether or not
  // the write succeeded.
  NoteLogWrite(ctx.panel, ctx.clock, ctx.showLogWriteFailure, ctx.logFailuresShown.LogConfig,
               WriteFileText(path, text));
  FollowLogConfig(ctx);
}

}  // namespace quorlin
