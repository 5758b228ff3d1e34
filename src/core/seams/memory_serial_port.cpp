/*
 * Opens unless a failure text was set. While open, it appends each non-empty queued block to a
 * buffer and passes it to the sink.
 */
#include "seams/memory_serial_port.h"

namespace quorlin {

bool MemorySerialPort::Open(std::string& error) {
  if (!openError_.empty()) {
    error = openError_;
    return false;
  }
  open_ = true;
  return true;
}

bool MemorySerialPort::Queue(const uint8_t* data, size_t size) {
  if (!open_ || size == 0) return false;
  sent_.insert(sent_.end(), data, data + size);
  if (sink_) sink_(data, size);
  return true;
}

std::vector<uint8_t> MemorySerialPort::TakeSent() {
  std::vector<uint8_t> taken;
  // The swap hands over everything sent and leaves the buffer empty for the next batch.
  taken.swap(sent_);
  return taken;
}

}  // namespace quorlin
