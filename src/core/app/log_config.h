#pragma once
// The log configuration: its file, and the rules of the dialog that edits it.
// The dialog's controls (Controls::LogCfg) are the configuration in force.

#include <string>
#include <string_view>

namespace quorlin {

struct Context;
struct RunState;
struct Controls;
struct LogCfgForm;

inline constexpr const char* kLogConfigFileName = "ZunLogX.cfg";
inline constexpr int kLogCreateSystem = 0;    // RadioGrpCreat: the run log, automatically named
inline constexpr int kLogCreateCustomer = 1;  // RadioGrpCreat: the file in EditLogName
inline constexpr int kLogModeNew = 0;         // RadioGrpMod
inline constexpr int kLogModeOverwrite = 1;
inline constexpr int kLogModeAppend = 2;

// Reads ProgramDir + "ZunLogX.cfg" into the dialog's controls; a missing or
// foreign file leaves them as they are.
void LoadLogConfig(LogCfgForm& form, const RunState& run);
// The file's text into the controls; a text that does not begin with the
// section header leaves them as they are.
void ApplyLogConfigText(LogCfgForm& f, std::string_view text);
// The configuration file's text for the controls as they stand (CR LF lines).
std::string LogConfigText(const Controls& controls);

// Every showing of the dialog: the configuration in force, with the controls
// enabled as it allows.
void LogCfgFormShow(Context& ctx);
void CheckBoxLogClick(Context& ctx);
void RadioGrpCreatClick(Context& ctx);
// Browse: the chosen file's path goes into EditLogName.
void SpeedButtonOPClick(Context& ctx);
// OK: false (the dialog stays open) in customer mode without a file name.
bool LogCfgOKClick(Context& ctx);
// Every close of the dialog: rewrites the configuration file and starts or
// stops this run's log journal to match.
void LogCfgFormClose(Context& ctx);

}  // namespace quorlin
