#pragma once
// Helpers for the end-to-end tests: running quorlin-sim, waiting for a
// condition while the event loop runs, and a context on real serial ports.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_timers.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"

namespace quorlin::e2e {

// Runs the event loop until done() holds; false when it did not within timeoutMs.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// A quorlin-sim process serving its programmers in a folder of its own.
class SimProcess {
 public:
  explicit SimProcess(int count, const QStringList& extraArguments = {});
  ~SimProcess();
  // The pseudo-terminal paths from its ConfigFxz.ini, empty when it failed to start.
  const std::vector<std::string>& Paths() const { return paths_; }
  QString Dir() const { return dir_.path(); }
  // SIGTERM, then waits for a clean exit; returns the exit code (-1: no clean exit).
  int Stop();
  // SIGUSR1, then waits until the memories of its count programmers are in
  // dumpDir (its --dump-dir); false when they did not come.
  bool Dump(const QString& dumpDir, int count);

 private:
  QTemporaryDir dir_;
  QProcess process_;
  std::vector<std::string> paths_;
};

// The port names of a connection file's DEV lines.
std::vector<std::string> ReadConnectionPorts(const QString& dir);
void WriteConnectionFile(const QString& dir, const std::vector<std::string>& ports);

// A context on QSerialPort ports with Timer1 running.
struct SerialContext {
  ScriptedPrompter prompter;
  SystemClock clock;
  std::unique_ptr<Context> ctx;
  platform::AppTimers timers{*ctx};  // Timer1 runs: time-outs and the search settling
  explicit SerialContext(const QString& programDir);
  ~SerialContext();
  int Connected() const;
};

}  // namespace quorlin::e2e
