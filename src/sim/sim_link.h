#pragma once
// A simulated programmer wired in-process to one channel of a context whose
// ports are in-memory ports. What the channel sends reaches the programmer at
// once; what the programmer answers waits until Pump delivers it, so tests
// decide exactly when replies arrive and in what chunks.

#include <cstdint>
#include <vector>

#include "sim_programmer.h"
#include "state/context.h"

namespace quorlin::sim {

class SimLink {
 public:
  // The channel's port must be a MemorySerialPort.
  SimLink(Context& ctx, int channel, Programmer& programmer);
  ~SimLink();
  SimLink(const SimLink&) = delete;
  SimLink& operator=(const SimLink&) = delete;

  // Delivers everything the programmer has sent so far through the receive
  // path, in chunks of at most chunkSize bytes; a vanished programmer becomes
  // a hang-up. Returns the number of bytes delivered.
  size_t Pump(size_t chunkSize = kRxChunkMax);

  // Bytes the programmer has sent and Pump has not delivered yet.
  const std::vector<uint8_t>& Pending() const { return pending_; }

 private:
  Context& ctx_;
  int channel_;
  Programmer& programmer_;
  std::vector<uint8_t> pending_;
  bool hangupDelivered_ = false;
};

}  // namespace quorlin::sim
