/*
 * Holds the plumbing every sub-command uses: JSON and error output, the headless Context with
 * in-memory ports, the --english choice, option builders and a wait on the Qt event loop.
 * --english is kept in one file-level flag that CLI11 sets while parsing. UseCliLanguage copies
 * that flag into each Context, so a Context has to be built after parsing to see it. Results go to
 * stdout as indented JSON; errors go to stderr with the kExitUsage code.
 */
#include "cli_support.h"

#include <CLI/CLI.hpp>
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "image/file_bytes.h"

#include "stop_signals.h"

namespace quorlin::cli {

namespace {
void PrintDocument(const QJsonDocument& document) {
  const QByteArray text = document.toJson(QJsonDocument::Indented);
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  // Flushed so the JSON reaches a pipe before any later stderr line or the process exit.
  std::fflush(stdout);
}
}  // namespace

void PrintJson(const QJsonObject& object) {
  PrintDocument(QJsonDocument(object));
}
void PrintJson(const QJsonArray& array) {
  PrintDocument(QJsonDocument(array));
}

// Each caller that fails through here exits with 2, whatever the cause.
int Fail(const std::string& message) {
  std::fprintf(stderr, "quorlin-cli: %s\n", message.c_str());
  return kExitUsage;
}

// prompter and clock are declared before ctx, so both are already constructed when the Context is
// made from them.
Headless::Headless() : ctx(std::make_unique<Context>(prompter, clock, MakeMemoryPorts())) {
  UseCliLanguage(*ctx);
}

namespace {

// Bound to every --english flag; it stays false unless parsing sets it.
bool englishGiven = false;

}  // namespace

// Must run after every sub-command has been added, because only the sub-commands that exist at
// this point get the flag; the top-level flag and each sub-command's flag all write the one
// englishGiven.
void AddEnglishOption(CLI::App& cli) {
  const std::string help =
      "Print the panel lines, result texts and boxes in English (default Chinese); JSON field names and "
      "the values scripts parse stay as they are";
  cli.add_flag("--english", englishGiven, help);
  for (CLI::App* command : cli.get_subcommands({})) command->add_flag("--english", englishGiven, help);
}

void UseCliLanguage(Context& ctx) {
  ctx.state.LangEnglish = englishGiven ? 1 : 0;
}

QJsonArray PanelLines(const Context& ctx) {
  QJsonArray lines;
  for (const std::string& line : ctx.panel.Lines()) lines.append(QString::fromStdString(line));
  return lines;
}

bool WriteBytesFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  const std::filesystem::path target(path);
  std::error_code ec;
  // A failure to create the folders is not reported by itself; the result rests on
  // WriteFileBytes's error text, where empty means success.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  error = WriteFileBytes(path, bytes);
  return error.empty();
}

void AddWaitOption(CLI::App& command, int& waitMs) {
  command.add_option("--wait-ms", waitMs, "How long the device search may take, 0 to 600000 ms")
      ->type_name("MS")
      ->check(CLI::Range(0, kMaxWaitMs).description(""))
      ->capture_default_str();
}

void AddSettingsOption(CLI::App& command, std::vector<std::string>& settings) {
  AddRepeatedOption(command, "--set", settings,
                    "Set a control of the window as the operator would (see the controls command)")
      ->type_name("CONTROL=VALUE")
      ->check([](const std::string& setting) {
        // An empty return tells CLI11 the value passes; any '=' anywhere is enough, so "a=" is
        // accepted.
        return setting.find('=') == std::string::npos ? "--set needs CONTROL=VALUE: " + setting
                                                      : std::string();
      });
}

CLI::Option* AddRepeatedOption(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                               const std::string& help) {
  // With extra arguments off, each occurrence takes one value, so "--after A B" yields A and
  // leaves B as a positional argument.
  return command.add_option(name, values, help)->allow_extra_args(false);
}

// Walks the sub-commands that were chosen to name the command path; a parse error in chip, for
// example, prints "quorlin-cli: chip: <message> (usage: quorlin-cli chip --help)".
int UsageError(const CLI::App& app, const std::string& message) {
  std::string command = app.get_name();
  std::string where;
  for (const CLI::App* sub : app.get_subcommands()) {
    command += " " + sub->get_name();
    where += sub->get_name() + ": ";
  }
  std::fprintf(stderr, "quorlin-cli: %s%s (usage: %s --help)\n", where.c_str(), message.c_str(),
               command.c_str());
  return kExitUsage;
}

std::string ProgramDirProblem(const std::string& folder) {
  std::error_code error;
  // The error_code overloads keep filesystem errors from throwing; a path that cannot be examined
  // makes exists false and is reported as missing.
  if (!std::filesystem::exists(folder, error)) return "the program folder does not exist: " + folder;
  if (!std::filesystem::is_directory(folder, error)) return "the program folder is not a folder: " + folder;
  return {};
}

bool SearchSettled(const Context& ctx) {
  // Any ticks left in SearchSettleTicks mean the search has not settled, whatever the channels
  // show.
  if (ctx.state.SearchSettleTicks != 0) return false;
  // A channel holds the search only while its port exists, is open and has not connected; closed
  // or absent ports do not hold it.
  for (const Channel& ch : ctx.channels)
    if (ch.Port != nullptr && ch.Port->IsOpen() && !ch.Connected) return false;
  return true;
}

void RunEventLoopUntil(const std::function<bool()>& done, int waitMs) {
  // Returns at once when done already holds or a stop has come, so no loop or timer is started.
  if (done() || StopSignal() != 0) return;
  QEventLoop loop;
  // Checked whenever the loop has handled all that was pending, so a run
  // moves on the moment a reply settles it rather than on a polling tick.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
    if (done() || StopSignal() != 0) loop.quit();
  });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  // A negative waitMs starts no timer, so only done() or a stop signal ends the loop.
  if (waitMs >= 0) limit.start(waitMs);
  loop.exec();
}

}  // namespace quorlin::cli
