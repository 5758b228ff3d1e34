/*
 * Serves each simulated programmer behind a pseudo-terminal master and moves timestamped bytes
 * between the two. Bytes read from the PC enter a line's inbox stamped with when they reach the
 * programmer, and Deliver hands the due ones over. The programmer's replies enter the outbox
 * through its transmit callback, stamped with the reply delay, and WriteTo releases them. With
 * WireRate set, both directions are spaced at kByteTime per byte and replies go out in slices. Run
 * sleeps in ppoll until the earliest due time, a control byte, or master readiness, and it also
 * unplugs and replugs lines that carry a ReplugPlan.
 */
#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "memory_dump.h"

namespace quorlin::sim {
namespace {

using Clock = PtyServer::Clock;
// One byte on the wire: start bit, 8 data bits, two stop bits at 1,000,000 baud.
constexpr std::chrono::microseconds kByteTime{11};
// Bytes written at a time when pacing, so the reader sees a steady stream.
constexpr size_t kPacedSlice = 64;

// Raw mode passes binary frames unchanged, with no echo, line editing or character translation.
bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Example: a 64-byte slice takes 704 microseconds.
Clock::duration WireTime(size_t bytes) {
  return kByteTime * static_cast<int64_t>(bytes);
}

}  // namespace

// Removes the replug links, so no link to a closed pseudo-terminal is left behind.
PtyServer::~PtyServer() {
  for (auto& line : lines_) {
    Drop(*line);
    std::error_code error;
    if (!line->link.empty()) std::filesystem::remove(line->link, error);
  }
}

// The non-blocking master makes read and write return EAGAIN instead of stalling the single
// serving loop. On any failure Drop closes whatever was opened and leaves both descriptors at -1.
bool PtyServer::OpenPty(Line& line, std::string& error) {
  line.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  const char* name = nullptr;
  if (line.master < 0 || grantpt(line.master) != 0 || unlockpt(line.master) != 0 ||
      (name = ptsname(line.master)) == nullptr) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    Drop(line);
    return false;
  }
  line.path = name;
  line.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (line.slave < 0 || !MakeRaw(line.slave)) {
    error = "cannot set up " + line.path + ": " + std::strerror(errno);
    Drop(line);
    return false;
  }
  return true;
}

// The link is built under a ".new" name and renamed over the old one, so a PC opening it finds the
// old target or the new one and never a gap. A leftover ".new" is removed first.
bool PtyServer::Relink(const Line& line, std::string& error) {
  const std::filesystem::path fresh = line.link.string() + ".new";
  std::error_code problem;
  std::filesystem::remove(fresh, problem);
  std::filesystem::create_symlink(line.path, fresh, problem);
  if (!problem) std::filesystem::rename(fresh, line.link, problem);
  if (problem) error = "cannot link " + line.link.string() + ": " + problem.message();
  return !problem;
}

// Closing both ends makes the PC see a hang-up, and removing the link stops it reopening the line.
// Queued bytes and partial-write progress are discarded, so nothing from before the unplug arrives
// afterwards. The unplugged flag stays set, so the line is unplugged only once.
void PtyServer::Unplug(Line& line, Clock::time_point now) {
  line.unplugged = true;
  Drop(line);
  std::error_code error;
  std::filesystem::remove(line.link, error);
  line.inbox.clear();
  line.outbox.clear();
  line.sent = 0;
  line.backAt = now + std::chrono::milliseconds(line.replug->GoneMs);
}

// Each replug gets a fresh pseudo-terminal, possibly with a new path, so the link is repointed. On
// failure backAt is already cleared, so the line stays closed and no retry follows. The reason
// goes to stderr because Run has no error output.
void PtyServer::PlugBack(Line& line) {
  line.backAt.reset();
  std::string error;
  if (!OpenPty(line, error) || !Relink(line, error)) {
    std::fprintf(stderr, "quorlin-sim: %s\n", error.c_str());
    Drop(line);
  }
}

// Programmer i takes its faults, outcomes, reply delay and replug plan only when
// options.Programmers has an entry i; otherwise it keeps its defaults. Lines get their
// pseudo-terminals one at a time, and the first failure ends Open.
bool PtyServer::Open(const SimOptions& options, std::string& error) {
  options_ = options;
  for (int i = 0; i < options.Count; ++i) {
    auto line = std::make_unique<Line>();
    if (!options.ModelText.empty()) line->programmer.SetModelText(options.ModelText);
    line->programmer.Chip().SetType(options.Chip);
    if (static_cast<size_t>(i) < options.Programmers.size()) {
      const ProgrammerSetup& setup = options.Programmers[static_cast<size_t>(i)];
      line->programmer.SetFaults(setup.Faults);
      line->programmer.StandaloneMode().SetOutcomes(setup.Outcomes);
      line->replyDelay = std::chrono::milliseconds(setup.Faults.ReplyDelayMs);
    }
    if (!OpenPty(*line, error)) return false;
    if (static_cast<size_t>(i) < options.Programmers.size() && options.Programmers[static_cast<size_t>(i)].Replug) {
      line->replug = options.Programmers[static_cast<size_t>(i)].Replug;
      line->link = std::filesystem::path(options.ProgramDir) / ("quorlin-sim-C" + std::to_string(i + 1));
      if (!Relink(*line, error)) return false;
    }
    // The Line lives on the heap behind a unique_ptr, so the captured pointer stays valid as
    // lines_ grows.
    Line* raw = line.get();
    raw->programmer.SetTransmit([raw](std::span<const uint8_t> bytes) {
      raw->outbox.push_back(
          {Clock::now() + raw->replyDelay, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    });
    lines_.push_back(std::move(line));
  }
  return true;
}

// A replugged line reports its stable link, because its pseudo-terminal path changes at each
// replug.
std::vector<std::string> PtyServer::Paths() const {
  std::vector<std::string> paths;
  for (const auto& line : lines_) paths.push_back(line->link.empty() ? line->path : line->link.string());
  return paths;
}

bool PtyServer::Dump(const std::filesystem::path& folder, std::string& error) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = *lines_[i];
    if (!DumpProgrammer(line.programmer, static_cast<int>(i) + 1, folder, error)) return false;
    // Zero when nothing was received, or when nothing was sent after the first byte arrived.
    const auto busy =
        line.firstReceived && line.lastSent > *line.firstReceived
            ? std::chrono::duration_cast<std::chrono::microseconds>(line.lastSent - *line.firstReceived)
            : std::chrono::microseconds(0);
    const auto path = folder / ("C" + std::to_string(i + 1) + "-wire.txt");
    std::ofstream file(path, std::ios::trunc);
    file << "received " << line.bytesReceived << " sent " << line.bytesSent << " busy-us " << busy.count()
         << "\n";
    if (!file) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

void PtyServer::Drop(Line& line) {
  if (line.master >= 0) close(line.master);
  if (line.slave >= 0) close(line.slave);
  line.master = line.slave = -1;
}

// Reads until the master has nothing left. inboxFree queues each chunk behind the one before it.
// Example, paced: a 100-byte read at now gives at = now+1100 microseconds, and a 50-byte read in
// the same pass gives 550 microseconds after that.
void PtyServer::ReadFrom(Line& line, Clock::time_point now) {
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = read(line.master, buffer, sizeof buffer);
    if (n > 0) {
      const auto size = static_cast<size_t>(n);
      // Paced, the bytes reach the programmer when the wire would have carried them.
      const Clock::time_point at = options_.WireRate ? std::max(line.inboxFree, now) + WireTime(size) : now;
      line.inboxFree = at;
      line.bytesReceived += size;
      if (!line.firstReceived) line.firstReceived = now;
      line.inbox.push_back({at, std::vector<uint8_t>(buffer, buffer + size)});
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read; EIO: no one has the line open right now
  }
}

// Chunks go in arrival order, and the loop stops at the first chunk not yet due.
void PtyServer::Deliver(Line& line, Clock::time_point now) {
  while (!line.inbox.empty() && line.inbox.front().At <= now) {
    const std::vector<uint8_t> bytes = std::move(line.inbox.front().Bytes);
    line.inbox.pop_front();
    line.programmer.Receive(bytes);
  }
  // A pulled cable: the PC sees the line hang up.
  if (line.programmer.Vanished()) Drop(line);
  // Unplugs once the programmer has heard AfterFrames frames.
  if (line.replug && !line.unplugged && line.programmer.Heard() >= line.replug->AfterFrames) Unplug(line, now);
}

// Unpaced, the whole remainder goes at once; paced, at most kPacedSlice bytes.
size_t PtyServer::NextSlice(const Line& line) const {
  const size_t left = line.outbox.front().Bytes.size() - line.sent;
  return options_.WireRate ? std::min(left, kPacedSlice) : left;
}

// Unpaced, a slice is due at its reply's release time.
Clock::time_point PtyServer::SliceDue(const Line& line) const {
  const Clock::time_point at = line.outbox.front().At;
  if (!options_.WireRate) return at;
  // Paced, a slice reaches the PC once its last byte has crossed the wire.
  return std::max(at, line.nextSend) + WireTime(NextSlice(line));
}

// The due time is taken before the write, because NextSlice depends on sent, which the write
// changes.
void PtyServer::WriteTo(Line& line, Clock::time_point now) {
  while (!line.outbox.empty() && SliceDue(line) <= now) {
    Timed& chunk = line.outbox.front();
    const Clock::time_point due = SliceDue(line);
    const ssize_t n = write(line.master, chunk.Bytes.data() + line.sent, NextSlice(line));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: the line is full; poll says when it drains
    }
    // A short write leaves the wire busy only for the bytes that went.
    if (options_.WireRate) line.nextSend = due - WireTime(NextSlice(line) - static_cast<size_t>(n));
    line.sent += static_cast<size_t>(n);
    line.bytesSent += static_cast<size_t>(n);
    line.lastSent = now;
    if (line.sent == chunk.Bytes.size()) {
      line.outbox.pop_front();
      line.sent = 0;
    }
  }
}

// Without work the start time keeps moving forward, so the first chip after work appears waits a
// full interval. With work, one chip runs per interval.
void PtyServer::RunStandalone(Line& line, Clock::time_point now) {
  if (!line.programmer.StandaloneMode().HasWork()) {
    line.nextStandalone = now + std::chrono::milliseconds(options_.StandaloneIntervalMs);
    return;
  }
  if (now < line.nextStandalone) return;
  line.programmer.RunStandaloneChip();
  line.nextStandalone = now + std::chrono::milliseconds(options_.StandaloneIntervalMs);
}

// Takes the earliest of the inbox head, a future outbox release and the next standalone run. A
// release already due adds no time; write asks Run to wait for POLLOUT, so a full line does not
// spin the loop on a zero timeout.
std::optional<Clock::time_point> PtyServer::NextDue(const Line& line, Clock::time_point now,
                                                    bool& write) const {
  std::optional<Clock::time_point> due;
  const auto consider = [&](Clock::time_point t) { due = due ? std::min(*due, t) : t; };
  if (!line.inbox.empty()) consider(line.inbox.front().At);
  write = false;
  if (!line.outbox.empty()) {
    const Clock::time_point release = SliceDue(line);
    // Due now, the line's readiness to take bytes decides; a full line is waited for, not polled.
    if (release <= now)
      write = true;
    else
      consider(release);
  }
  if (line.programmer.StandaloneMode().HasWork()) consider(line.nextStandalone);
  return due;
}

// Each pass rebuilds the poll list: control first, then each open master in lines_ order. The
// second loop skips closed lines by the same test, so index at matches its line.
void PtyServer::Run(int controlFd, const Control& control) {
  std::vector<pollfd> fds;
  for (;;) {
    Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> due;
    fds.assign(1, pollfd{controlFd, POLLIN, 0});
    for (auto& line : lines_) {
      // Closed lines waiting to come back count toward the wake time, so a replug happens on time
      // even when nothing else is due.
      if (line->backAt) due = due ? std::min(*due, *line->backAt) : *line->backAt;
      if (line->master < 0) continue;
      bool write = false;
      const auto lineDue = NextDue(*line, now, write);
      const short events = write ? POLLIN | POLLOUT : POLLIN;
      if (lineDue) due = due ? std::min(*due, *lineDue) : *lineDue;
      fds.push_back(pollfd{line->master, events, 0});
    }
    // Waits to the microsecond: a whole-millisecond poll would add up to a
    // millisecond to every paced exchange.
    timespec timeout{};
    if (due) {
      // Example: 1.5 ms left gives tv_sec 0 and tv_nsec 1,500,000. Without a due time the timeout
      // is null and ppoll waits for descriptor activity alone.
      const auto wait = std::max(Clock::duration::zero(), *due - now);
      const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
      timeout.tv_sec = static_cast<time_t>(seconds.count());
      timeout.tv_nsec = static_cast<long>(std::chrono::nanoseconds(wait - seconds).count());
    }
    // Any ppoll failure other than an interrupt ends Run.
    if (ppoll(fds.data(), fds.size(), due ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      char request = 0;
      // One control byte is read per pass.
      if (read(controlFd, &request, 1) == 1 && !control(request)) return;
    }
    now = Clock::now();
    size_t at = 1;
    for (auto& line : lines_) {
      if (line->master < 0) {
        if (line->backAt && *line->backAt <= now) PlugBack(*line);
        continue;
      }
      const pollfd& fd = fds[at++];
      if (fd.revents & POLLIN) ReadFrom(*line, now);
      Deliver(*line, now);
      // Deliver may have closed the line, either because the programmer vanished or because it was
      // unplugged.
      if (line->master < 0) continue;
      RunStandalone(*line, now);
      WriteTo(*line, Clock::now());
    }
  }
}

}  // namespace quorlin::sim
