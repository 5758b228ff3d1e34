/*
 * Turns SIGINT, SIGTERM and SIGHUP into a recorded stop request: the handler stores the signal
 * number and writes one byte to a non-blocking pipe, whose read end a QSocketNotifier drains
 * inside the Qt event loop so the loop wakes; StopSignal reads the stored number.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace quorlin::cli {
namespace {

volatile sig_atomic_t stopSignal = 0;
int wakePipe[2] = {-1, -1};

// Async-signal-safe: a flag and one byte that wakes the event loop.
void OnStopSignal(int signal) {
  stopSignal = signal;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], "S", 1);
}

}  // namespace

void WatchStopSignals() {
  // A second call returns at once because the read end is already open, and a failed pipe2
  // installs no handlers.
  if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int StopSignal() {
  return stopSignal;
}

}  // namespace quorlin::cli
