#pragma once
// A channel's serial port on QSerialPort: 1,000,000 baud, 8 data bits, no
// parity, two stop bits, no flow control, DTR and RTS off, opened
// exclusively. Received bytes, and the loss of the device, go into the core
// on the UI thread.

#include <QObject>
#include <QSerialPort>
#include <string>

#include "seams/serial_port.h"
#include "state/context.h"

namespace quorlin::platform {

class QtSerialPort final : public QObject, public SerialPort {
 public:
  QtSerialPort();

  // Events of this port go to this channel of ctx.
  void Bind(Context& ctx, int channel);

  void SetName(const std::string& name) override { name_ = name; }
  std::string Name() const override { return name_; }
  bool Open(std::string& error) override;
  void Close() override { port_.close(); }
  bool IsOpen() const override { return port_.isOpen(); }
  bool Queue(const uint8_t* data, size_t size) override;

 private:
  void DeliverReceived();
  void HandleError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  std::string name_;
  Context* ctx_ = nullptr;
  int channel_ = 0;
};

// The ten channel ports of the real program.
PortSet MakeQtSerialPorts();
// Binds every QtSerialPort of ctx.ports to its channel.
void BindQtSerialPorts(Context& ctx);

// The one path a port is opened by, so the exclusive-open lock (named after
// the path) cannot be sidestepped through a second name of the same device.
QString CanonicalPortPath(const std::string& name);

}  // namespace quorlin::platform
