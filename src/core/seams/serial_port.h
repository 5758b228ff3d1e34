#pragma once
// One programmer's serial port as the core sees it. What the port receives
// comes back into the core as OnReceiveData / OnReceiveError / OnRequestHangup.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorlin {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string Name() const = 0;
  // False with the platform's error text when the port cannot be opened.
  virtual bool Open(std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // False when the port is closed or there is nothing to send.
  virtual bool Queue(const uint8_t* data, size_t size) = 0;
};

}  // namespace quorlin
