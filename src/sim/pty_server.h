#pragma once
// Serves simulated programmers on pseudo-terminals until told to stop. Each
// line can be paced at the wire rate in both directions, hold replies back,
// and run its standalone chips on a clock of its own.

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim_options.h"
#include "sim_programmer.h"

namespace quorlin::sim {

class PtyServer {
 public:
  using Clock = std::chrono::steady_clock;
  // Called with each byte that arrives on the control descriptor; returning
  // false ends Run.
  using Control = std::function<bool(char request)>;

  PtyServer() = default;
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Opens one pseudo-terminal per programmer of options and sets each up;
  // false with a reason when one cannot be made.
  bool Open(const SimOptions& options, std::string& error);
  // The device paths the PC opens, one per programmer: a replugged one's link.
  std::vector<std::string> Paths() const;
  // Serves until control returns false.
  void Run(int controlFd, const Control& control);
  // Writes every programmer's memories into folder (see memory_dump.h), and
  // per line Ck-wire.txt: "received N sent M busy-us U", U the microseconds
  // from the first byte received to the last byte sent.
  bool Dump(const std::filesystem::path& folder, std::string& error) const;

 private:
  struct Timed {
    Clock::time_point At;
    std::vector<uint8_t> Bytes;
  };
  struct Line {
    int master = -1;
    int slave = -1;  // held open so the line stays up while no PC has it open
    std::string path;
    Programmer programmer;
    std::chrono::milliseconds replyDelay{0};
    std::deque<Timed> inbox;  // received, waiting for their wire time
    Clock::time_point inboxFree{};
    std::deque<Timed> outbox;      // answered, waiting for their release time
    size_t sent = 0;               // bytes of outbox.front() already written
    Clock::time_point nextSend{};  // paced: when the wire to the PC is free again
    Clock::time_point nextStandalone{};
    // What crossed the line, for a benchmark's wire-time bound: bytes each
    // way, and from the first byte received to the last byte sent.
    uint64_t bytesReceived = 0;
    uint64_t bytesSent = 0;
    std::optional<Clock::time_point> firstReceived;
    Clock::time_point lastSent{};
    // Replugged: the stable link to the line's pseudo-terminal, and when the
    // line comes back while it is gone.
    std::optional<ReplugPlan> replug;
    std::filesystem::path link;
    bool unplugged = false;
    std::optional<Clock::time_point> backAt;
  };

  void ReadFrom(Line& line, Clock::time_point now);
  void Deliver(Line& line, Clock::time_point now);
  void WriteTo(Line& line, Clock::time_point now);
  // The bytes of the next write of line's first reply, and when it is due.
  size_t NextSlice(const Line& line) const;
  Clock::time_point SliceDue(const Line& line) const;
  void RunStandalone(Line& line, Clock::time_point now);
  // The earliest time something of line is due, if any; write tells that
  // replies wait only for the line to take them.
  std::optional<Clock::time_point> NextDue(const Line& line, Clock::time_point now, bool& write) const;
  static void Drop(Line& line);
  // A new pseudo-terminal for line, set up raw; false with a reason.
  static bool OpenPty(Line& line, std::string& error);
  // Points line's link at its pseudo-terminal, replacing it in one step.
  static bool Relink(const Line& line, std::string& error);
  void Unplug(Line& line, Clock::time_point now);
  void PlugBack(Line& line);

  SimOptions options_;
  std::vector<std::unique_ptr<Line>> lines_;
};

}  // namespace quorlin::sim
