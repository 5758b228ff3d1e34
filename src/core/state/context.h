#pragma once
// The whole process state in one object: created once by main(), once per
// test. Handlers are free functions that take it by reference.

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "seams/clock.h"
#include "seams/device_tree.h"
#include "seams/prompter.h"
#include "seams/random.h"
#include "seams/record_store.h"
#include "seams/serial_port.h"
#include "state/app_state.h"
#include "state/channel.h"
#include "state/controls.h"
#include "state/images.h"
#include "state/message_panel.h"

namespace quorlin {

// Log files whose failed write has been shown to the operator; cleared by the
// next write of that log that succeeds.
struct LogFailuresShown {
  bool TotalsLog = false;
  bool RunLog = false;  // the run or customer log at close, and the journal beside it
  bool LogConfig = false;
};

// The run log being written as panel lines arrive, so that a crash loses none.
struct RunLogJournal {
  std::string Path;  // empty while no journal is kept
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File{nullptr, &std::fclose};
  bool Broken = false;    // a write failed: the file lacks lines, the panel has them
  bool Unsynced = false;  // lines written since the last push to the disk
  int TicksSinceSync = 0;
};

struct Context {
  Context(Prompter& prompterSeam, const Clock& clockSeam, PortSet portSet);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  AppState state;
  Controls controls;
  MessagePanel panel;
  Images images;
  ChannelTable channels;

  Prompter& prompter;
  const Clock& clock;
  RandomSource random;
  PortSet ports;
  // The system's free USB serial ports of the programmers' adapter drivers, in
  // physical order; used when there is no connection file. Unset: none.
  std::function<std::vector<std::string>()> listFreeSerialPorts;
  // Where /dev and /sys are, for the slots' links and USB serial numbers.
  DeviceTree deviceTree;
  // Timer1 ticks since the last look for programmers plugged back in.
  int replugLookTicks = 0;

  // The system beep of an acknowledged operation; unset: silent.
  std::function<void()> beep;

  // Asks the window to close; the window then runs its close step.
  std::function<void()> closeMainWindow;
  bool mainWindowClosed = false;
  // The process's exit status once the window has closed (production mode).
  int exitCode = 0;
  // The result file could not be written once: do not try again every tick.
  bool resultFileFailed = false;
  LogFailuresShown logFailuresShown;
  LogWriteFailureBox showLogWriteFailure;
  // Where every attempt on a chip is recorded and the line's serial number
  // series are kept; unset: nothing is recorded.
  RecordStore* records = nullptr;
  // The series the online serial numbers come from; empty: the panel's numbers.
  std::string serialSeries;
  RunLogJournal runLogJournal;
};

// A context whose ports are in-memory ports (tests, the headless tool).
PortSet MakeMemoryPorts();

}  // namespace quorlin
