#pragma once
// Output and argument helpers shared by the sub-commands.

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quorlin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Prints the object as indented JSON on stdout.
void PrintJson(const QJsonObject& object);
void PrintJson(const QJsonArray& array);
// Prints "quorlin-cli: <message>" on stderr and returns kExitUsage.
int Fail(const std::string& message);

// --english, before or after the command: the core's texts in English. Added
// once every command is, so every command takes it. The window's saved
// language is never read: what a script parses does not change under it.
void AddEnglishOption(CLI::App& cli);
// The language --english chose, for a context of this tool.
void UseCliLanguage(Context& ctx);

// A headless context (in the language of --english): scripted prompter,
// system clock, in-memory ports.
struct Headless {
  ScriptedPrompter prompter;
  SystemClock clock;
  std::unique_ptr<Context> ctx;
  Headless();
};

// The message panel lines as a JSON array.
QJsonArray PanelLines(const Context& ctx);

// Creates or safely replaces the file at path with the bytes, creating its
// folders; false with error when it cannot.
bool WriteBytesFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

inline constexpr int kMaxWaitMs = 600000;
// --wait-ms N on the command: how long the device search may take.
void AddWaitOption(CLI::App& command, int& waitMs);
// --set CONTROL=VALUE, repeatable: the window's controls set as the operator would.
void AddSettingsOption(CLI::App& command, std::vector<std::string>& settings);
// A value option that may be given more than once, one value each time.
CLI::Option* AddRepeatedOption(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                               const std::string& help);
// Prints the bad use on stderr as one line that names the sub-command chosen
// and where its help is, and returns kExitUsage.
int UsageError(const CLI::App& app, const std::string& message);

// Why the folder given as --program-dir cannot be one (missing, not a
// folder); empty when it can. A program folder is never created.
std::string ProgramDirProblem(const std::string& folder);

// Every listed port of a device search has been asked and every open one
// has answered.
bool SearchSettled(const Context& ctx);

// Runs the event loop until done() holds, waitMs have passed (waitMs < 0: no
// limit) or a stop signal came; done is checked each time the loop has
// handled its pending events.
void RunEventLoopUntil(const std::function<bool()>& done, int waitMs);

}  // namespace quorlin::cli
