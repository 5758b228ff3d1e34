#include "cli_support.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "image/file_bytes.h"

#include "stop_signals.h"

namespace quorlin::cli {

namespace {
void PrintDocument(const QJsonDocument& document) {
  const QByteArray text = document.toJson(QJsonDocument::Indented);
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  std::fflush(stdout);
}
}  // namespace

void PrintJson(const QJsonObject& object) {
  PrintDocument(QJsonDocument(object));
}
void PrintJson(const QJsonArray& array) {
  PrintDocument(QJsonDocument(array));
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "quorlin-cli: %s\n", message.c_str());
  return kExitUsage;
}

Headless::Headless() : ctx(std::make_unique<Context>(prompter, clock, MakeMemoryPorts())) {}

QJsonArray PanelLines(const Context& ctx) {
  QJsonArray lines;
  for (const std::string& line : ctx.panel.Lines()) lines.append(QString::fromStdString(line));
  return lines;
}

bool WriteBytesFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  error = WriteFileBytes(path, bytes);
  return error.empty();
}

std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name,
                                      std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 >= args.size()) {
      error = "option " + name + " needs a value";
      return std::nullopt;
    }
    std::string value = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return value;
  }
  return std::nullopt;
}

std::vector<std::string> TakeRepeatedOption(std::vector<std::string>& args, const std::string& name,
                                            std::string& error) {
  std::vector<std::string> values;
  while (auto value = TakeOption(args, name, error)) values.push_back(*value);
  return values;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool ParseWaitMs(const std::string& text, int& waitMs) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, waitMs);
  return error == std::errc() && at == end && waitMs >= 0 && waitMs <= kMaxWaitMs;
}

bool SearchSettled(const Context& ctx) {
  if (ctx.state.SearchSettleTicks != 0) return false;
  for (const Channel& ch : ctx.channels)
    if (ch.Port != nullptr && ch.Port->IsOpen() && !ch.Connected) return false;
  return true;
}

void RunEventLoopUntil(const std::function<bool()>& done, int waitMs) {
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
  if (waitMs >= 0) limit.start(waitMs);
  loop.exec();
}

}  // namespace quorlin::cli
