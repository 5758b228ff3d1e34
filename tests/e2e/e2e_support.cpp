/*
 * Support for tests that drive the programming core against quorlin-sim. WaitFor polls a condition
 * while the Qt event loop runs, and the simulator start-up and dump waits are built on it.
 * SimProcess starts the simulator in its own temporary folder, waits for its connection file and
 * takes the port paths from that file's DEV lines; it can then stop, kill or signal the simulator.
 * SerialContext builds a Context on Qt serial ports, fills its channel table and starts Timer1, so
 * replies and time-outs are handled while WaitFor spins.
 */
#include "e2e_support.h"

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "app/startup.h"
#include "link/channels.h"
#include "link/connection_file.h"
#include "qt_serial_port.h"

namespace quorlin::e2e {

// done() is checked before the clock, so a condition that already holds returns true even with
// timeoutMs 0.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    // Each pass runs a fresh local event loop for about 5 ms, so serial reads and timers are
    // delivered while waiting.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

SimProcess::SimProcess(int count, const QStringList& extraArguments) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(
      QUORLIN_SIM_PATH,
      QStringList{"--count", QString::number(count), "--program-dir", dir_.path()} + extraArguments);
  const QString ini = dir_.filePath(kConnectionFileName);
  // Also stops early if the simulator exits before writing the file; if the wait times out, paths_
  // stays empty.
  if (WaitFor([&] { return QFile::exists(ini) || process_.state() == QProcess::NotRunning; }))
    paths_ = ReadConnectionPorts(dir_.path());
}

SimProcess::~SimProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

int SimProcess::Stop() {
  process_.terminate();
  // A crash or kill gives -1 even when an exit code could be read.
  if (!process_.waitForFinished(5000) || process_.exitStatus() != QProcess::NormalExit) return -1;
  return process_.exitCode();
}

bool SimProcess::Dump(const QString& dumpDir, int count) {
  // The line counts of the last programmer are written after every memory.
  const QString last = QDir(dumpDir).filePath(QString("C%1-wire.txt").arg(count));
  // Removing the old file first keeps an earlier dump from ending the wait at once.
  QFile::remove(last);
  if (::kill(static_cast<pid_t>(process_.processId()), SIGUSR1) != 0) return false;
  return WaitFor([&] {
    QFile file(last);
    // The trailing newline means the file is complete, not merely created.
    return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
  });
}

std::vector<std::string> ReadConnectionPorts(const QString& dir) {
  QFile file(QDir(dir).filePath(kConnectionFileName));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ParseConnectionText(file.readAll().toStdString());
}

void WriteConnectionFile(const QString& dir, const std::vector<std::string>& ports) {
  QFile file(QDir(dir).filePath(kConnectionFileName));
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray text = "[Connection]\r\n";
  for (size_t i = 0; i < ports.size(); ++i)
    text += "DEV" + QByteArray::number(static_cast<int>(i + 1)) + "=" + QByteArray::fromStdString(ports[i]) +
            "\r\n";
  file.write(text);
}

SerialContext::SerialContext(const QString& programDir)
    : ctx(std::make_unique<Context>(prompter, clock, platform::MakeQtSerialPorts())) {
  platform::BindQtSerialPorts(*ctx);
  ctx->state.ProgramDir = programDir.toStdString() + "/";
  // The channel table is filled before Timer1 starts, so the timer sees the channels.
  InitChannelTable(ctx->channels, ctx->ports, ctx->state);
  timers.StartTimer1();
}

SerialContext::~SerialContext() {
  // The ports are closed while ctx still exists, before the members are destroyed.
  CloseAllPorts(ctx->channels);
}

int SerialContext::Connected() const {
  int connected = 0;
  // Each connected channel adds 1 to the count.
  for (const Channel& ch : ctx->channels) connected += ch.Connected;
  return connected;
}

}  // namespace quorlin::e2e
