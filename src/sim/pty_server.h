#pragma once
// Serves simulated programmers on pseudo-terminals until told to stop.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim_programmer.h"

namespace quorlin::sim {

class PtyServer {
 public:
  struct Options {
    int Count = 1;
    std::string ModelText = kDefaultModelText;
    bool WireRate = false;  // pace replies at 1,000,000 baud, 11 bits a byte
  };

  PtyServer() = default;
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Opens the pseudo-terminals; false with a reason when one cannot be made.
  bool Open(const Options& options, std::string& error);
  // The device paths the PC opens, one per programmer.
  std::vector<std::string> Paths() const;
  // Serves until stopFd becomes readable.
  void Run(int stopFd);

 private:
  struct Line {
    int master = -1;
    int slave = -1;  // held open so the line stays up while no PC has it open
    std::string path;
    Programmer programmer;
    std::vector<uint8_t> outbox;
    size_t sent = 0;
    std::chrono::steady_clock::time_point nextSend{};
  };

  void ReadFrom(Line& line);
  void WriteTo(Line& line, std::chrono::steady_clock::time_point now);
  static void Drop(Line& line);

  Options options_;
  std::vector<std::unique_ptr<Line>> lines_;
};

}  // namespace quorlin::sim
