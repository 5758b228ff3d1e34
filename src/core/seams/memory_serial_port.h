#pragma once
// An in-memory serial port: what the core queues goes to a peer callback (an
// in-process simulated programmer in tests); what the peer answers is fed back
// through the core's receive entry points by whoever owns both ends.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "seams/serial_port.h"

namespace quorlin {

class MemorySerialPort : public SerialPort {
 public:
  using TransmitSink = std::function<void(const uint8_t* data, size_t size)>;

  void SetName(const std::string& name) override { name_ = name; }
  std::string Name() const override { return name_; }
  bool Open(std::string& error) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool Queue(const uint8_t* data, size_t size) override;

  void SetTransmitSink(TransmitSink sink) { sink_ = std::move(sink); }
  // Makes the next Open fail with this text (empty: opens normally).
  void FailOpenWith(std::string error) { openError_ = std::move(error); }
  // Everything queued since the last TakeSent.
  std::vector<uint8_t> TakeSent();

 private:
  std::string name_;
  bool open_ = false;
  std::string openError_;
  TransmitSink sink_;
  std::vector<uint8_t> sent_;
};

}  // namespace quorlin
