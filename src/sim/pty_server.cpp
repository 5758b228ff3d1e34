#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorlin::sim {
namespace {

using Clock = std::chrono::steady_clock;
// One byte on the wire: start bit, 8 data bits, two stop bits at 1,000,000 baud.
constexpr std::chrono::microseconds kByteTime{11};
// Bytes written at a time when pacing, so the reader sees a steady stream.
constexpr size_t kPacedSlice = 64;

bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

PtyServer::~PtyServer() {
  for (auto& line : lines_) Drop(*line);
}

bool PtyServer::Open(const Options& options, std::string& error) {
  options_ = options;
  for (int i = 0; i < options.Count; ++i) {
    auto line = std::make_unique<Line>();
    line->programmer.SetModelText(options.ModelText);
    line->master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    const char* name = nullptr;
    if (line->master < 0 || grantpt(line->master) != 0 || unlockpt(line->master) != 0 ||
        (name = ptsname(line->master)) == nullptr) {
      error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
      Drop(*line);
      return false;
    }
    line->path = name;
    line->slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line->slave < 0 || !MakeRaw(line->slave)) {
      error = "cannot set up " + line->path + ": " + std::strerror(errno);
      Drop(*line);
      return false;
    }
    Line* raw = line.get();
    raw->programmer.SetTransmit([raw](std::span<const uint8_t> bytes) {
      raw->outbox.insert(raw->outbox.end(), bytes.begin(), bytes.end());
    });
    lines_.push_back(std::move(line));
  }
  return true;
}

std::vector<std::string> PtyServer::Paths() const {
  std::vector<std::string> paths;
  for (const auto& line : lines_) paths.push_back(line->path);
  return paths;
}

void PtyServer::Drop(Line& line) {
  if (line.master >= 0) close(line.master);
  if (line.slave >= 0) close(line.slave);
  line.master = line.slave = -1;
}

void PtyServer::ReadFrom(Line& line) {
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = read(line.master, buffer, sizeof buffer);
    if (n > 0) {
      line.programmer.Receive(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read; EIO: no one has the line open right now
  }
}

void PtyServer::WriteTo(Line& line, Clock::time_point now) {
  while (line.sent < line.outbox.size()) {
    size_t size = line.outbox.size() - line.sent;
    if (options_.WireRate) {
      if (now < line.nextSend) return;
      size = std::min(size, kPacedSlice);
    }
    const ssize_t n = write(line.master, line.outbox.data() + line.sent, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: the line is full; poll says when it drains
    }
    line.sent += static_cast<size_t>(n);
    if (options_.WireRate) line.nextSend = std::max(line.nextSend, now) + kByteTime * n;
  }
  line.outbox.clear();
  line.sent = 0;
}

void PtyServer::Run(int stopFd) {
  std::vector<pollfd> fds;
  for (;;) {
    const Clock::time_point now = Clock::now();
    int timeoutMs = -1;
    fds.assign(1, pollfd{stopFd, POLLIN, 0});
    for (auto& line : lines_) {
      if (line->master < 0) continue;
      short events = POLLIN;
      if (line->sent < line->outbox.size()) {
        if (!options_.WireRate || now >= line->nextSend) {
          events |= POLLOUT;
        } else {
          const auto wait = std::chrono::ceil<std::chrono::milliseconds>(line->nextSend - now).count();
          timeoutMs = timeoutMs < 0 ? static_cast<int>(wait) : std::min(timeoutMs, static_cast<int>(wait));
        }
      }
      fds.push_back(pollfd{line->master, events, 0});
    }
    if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    size_t at = 1;
    for (auto& line : lines_) {
      if (line->master < 0) continue;
      const pollfd& fd = fds[at++];
      if (fd.revents & POLLIN) ReadFrom(*line);
      WriteTo(*line, Clock::now());
    }
  }
}

}  // namespace quorlin::sim
