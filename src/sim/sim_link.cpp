/*
 * Connects a simulated Programmer to one channel of a Context. Bytes the channel sends are handed
 * to Programmer::Receive at once, while the programmer's replies collect in pending_ until Pump
 * feeds them to OnReceiveData. The destructor unhooks both directions.
 */
#include "sim_link.h"

#include <algorithm>
#include <stdexcept>

#include "app/port_events.h"
#include "seams/memory_serial_port.h"

namespace quorlin::sim {
namespace {

MemorySerialPort& MemoryPortOf(Context& ctx, int channel) {
  auto* port = dynamic_cast<MemorySerialPort*>(ctx.ports.at(static_cast<size_t>(channel)).get());
  // Only an in-memory port can have its transmit path redirected into the programmer.
  if (port == nullptr) throw std::invalid_argument("SimLink needs an in-memory port");
  return *port;
}

}  // namespace

SimLink::SimLink(Context& ctx, int channel, Programmer& programmer)
    : ctx_(ctx), channel_(channel), programmer_(programmer) {
  MemoryPortOf(ctx_, channel_).SetTransmitSink([this](const uint8_t* data, size_t size) {
    programmer_.Receive(std::span<const uint8_t>(data, size));
  });
  programmer_.SetTransmit([this](std::span<const uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  });
}

// Clears both callbacks, since each captures this and would dangle once the link is gone.
SimLink::~SimLink() {
  MemoryPortOf(ctx_, channel_).SetTransmitSink(nullptr);
  programmer_.SetTransmit(nullptr);
}

size_t SimLink::Pump(size_t chunkSize) {
  // A chunk size of 0 would never advance the loop, so it counts as 1. With 10 bytes and chunks of
  // 4, delivery is 4, 4, then 2 bytes.
  chunkSize = std::max<size_t>(chunkSize, 1);
  // The queue is taken before delivery, because delivery can make the channel send again. The
  // programmer's answers to that land in the emptied pending_ and wait for the next Pump.
  const std::vector<uint8_t> bytes = std::move(pending_);
  pending_.clear();
  for (size_t at = 0; at < bytes.size(); at += chunkSize) {
    const size_t size = std::min(chunkSize, bytes.size() - at);
    OnReceiveData(ctx_, channel_, std::span<const uint8_t>(bytes.data() + at, size));
  }
  // The hang-up is raised once, after any bytes sent before vanishing were delivered.
  if (programmer_.Vanished() && !hangupDelivered_) {
    hangupDelivered_ = true;
    OnRequestHangup(ctx_, channel_);
  }
  return bytes.size();
}

}  // namespace quorlin::sim
