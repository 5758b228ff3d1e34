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

namespace quorlin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Prints the object as indented JSON on stdout.
void PrintJson(const QJsonObject& object);
void PrintJson(const QJsonArray& array);
// Prints "quorlin-cli: <message>" on stderr and returns kExitUsage.
int Fail(const std::string& message);

// A headless context: scripted prompter, system clock, in-memory ports.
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

// Takes "--name value" out of args; nullopt when absent. Sets error when the
// option is present without a value.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name,
                                      std::string& error);
// Takes every "--name value" pair out of args, in order.
std::vector<std::string> TakeRepeatedOption(std::vector<std::string>& args, const std::string& name,
                                            std::string& error);
// Takes a bare "--name" flag out of args.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);

inline constexpr int kMaxWaitMs = 600000;
// A whole number of milliseconds from 0 to kMaxWaitMs.
bool ParseWaitMs(const std::string& text, int& waitMs);

// Every listed port of a device search has been asked and every open one
// has answered.
bool SearchSettled(const Context& ctx);

// Runs the event loop until done() holds, waitMs have passed (waitMs < 0: no
// limit) or a stop signal came; done is checked each time the loop has
// handled its pending events.
void RunEventLoopUntil(const std::function<bool()>& done, int waitMs);

}  // namespace quorlin::cli
