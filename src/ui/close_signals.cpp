/*
 * Routes the stop signals through a non-blocking pipe into the Qt event loop, where a socket
 * notifier drains it and closes the window. The signal handler itself only writes one byte.
 */
#include "close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

namespace quorlin::ui {
namespace {

// Both ends stay -1 until the first call creates the pipe; the read end being open is what marks
// the signals as already routed.
int closePipe[2] = {-1, -1};

// Async-signal-safe: one byte that wakes the event loop, which closes the window.
void OnCloseSignal(int) {
  [[maybe_unused]] const ssize_t n = ::write(closePipe[1], "C", 1);
}

}  // namespace

void CloseOnStopSignals(QWidget* window) {
  // A second call returns here and changes nothing; if the pipe cannot be made, no handler is
  // installed and the signals keep their default action.
  if (closePipe[0] >= 0 || ::pipe2(closePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(closePipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char bytes[16];
    // Drains every byte that is waiting, so signals that arrived close together lead to one close.
    while (::read(closePipe[0], bytes, sizeof bytes) > 0) {
    }
    window->close();
  });
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace quorlin::ui
