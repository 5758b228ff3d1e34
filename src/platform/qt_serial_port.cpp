#include "qt_serial_port.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>

#include "app/port_events.h"
#include "link/serial_device.h"

namespace quorlin::platform {
namespace {

constexpr qint32 kBaudRate = 1000000;
constexpr const char* kAlreadyOpenText = "This serial port already opened";
constexpr const char* kOpenErrorText = "Error opening serial port:";
constexpr const char* kLockedText =
    "the port is locked: another program holds it, or one that ended abnormally left its lock; "
    "try again in a minute";

// The group that owns the device, for the remedy of a refused open.
std::string OwningGroup(const QString& path) {
  struct stat info {};
  if (::stat(path.toLocal8Bit().constData(), &info) != 0) return "dialout";
  const struct group* owner = ::getgrgid(info.st_gid);
  return owner != nullptr ? owner->gr_name : std::to_string(info.st_gid);
}

// What the operator reads after "Error opening serial port:" when the device
// exists but this user may not open it.
std::string PermissionRemedy(const std::string& portName, const std::string& group) {
  return " (permission denied: this user may not open " + portName + "; add the user to the group \"" +
         group + "\" with 'sudo usermod -aG " + group + " $USER', then log in again)";
}

// A refused open is either the device's permissions, with the group to join as
// the remedy, or the port's lock file, held by another program or left by one
// that ended abnormally while taking it.
std::string PermissionCause(const std::string& name) {
  const QString path = CanonicalPortPath(name);
  if (!QFileInfo::exists(path)) return "";
  if (::access(path.toLocal8Bit().constData(), R_OK | W_OK) != 0)
    return PermissionRemedy(name, OwningGroup(path));
  return std::string(" (") + kLockedText + ")";
}

}  // namespace

QString CanonicalPortPath(const std::string& name) {
  const QString path = QString::fromStdString(PortDevicePath(name));
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? path : canonical;
}

QtSerialPort::QtSerialPort() {
  connect(&port_, &QSerialPort::readyRead, this, [this] { DeliverReceived(); });
  connect(&port_, &QSerialPort::errorOccurred, this,
          [this](QSerialPort::SerialPortError e) { HandleError(e); });
}

void QtSerialPort::Bind(Context& ctx, int channel) {
  ctx_ = &ctx;
  channel_ = channel;
}

bool QtSerialPort::Open(std::string& error) {
  if (port_.isOpen()) {
    error = kAlreadyOpenText;
    return false;
  }
  port_.setPortName(CanonicalPortPath(name_));
  port_.setBaudRate(kBaudRate);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::TwoStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    error = kOpenErrorText + name_;
    if (port_.error() == QSerialPort::PermissionError) error += PermissionCause(name_);
    port_.clearError();
    return false;
  }
  // Only possible once open; a pseudo-terminal has no modem lines and
  // refuses, which changes nothing.
  port_.setDataTerminalReady(false);
  port_.setRequestToSend(false);
  port_.clearError();
  return true;
}

bool QtSerialPort::Queue(const uint8_t* data, size_t size) {
  if (!port_.isOpen() || size == 0) return false;
  const auto length = static_cast<qint64>(size);
  if (port_.write(reinterpret_cast<const char*>(data), length) != length) return false;
  // Out at once, not on the next pass of the event loop: with ten channels
  // answered together, a frame would otherwise wait for every other
  // channel's reply to be handled first. What the line cannot take now
  // still goes as it drains.
  port_.flush();
  return true;
}

void QtSerialPort::DeliverReceived() {
  uint8_t chunk[kRxChunkMax];
  // A handler may close the port, or run a nested event loop that reads on.
  while (ctx_ != nullptr && port_.isOpen() && port_.bytesAvailable() > 0) {
    const qint64 n = port_.read(reinterpret_cast<char*>(chunk), sizeof chunk);
    if (n <= 0) return;
    OnReceiveData(*ctx_, channel_, std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
  }
}

void QtSerialPort::HandleError(QSerialPort::SerialPortError error) {
  // A vanished device shows as one of these, and a read error repeats until
  // the port is closed: close at once and report the loss once.
  const bool lost = error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
                    error == QSerialPort::ResourceError;
  if (!lost || !port_.isOpen()) return;
  port_.close();
  port_.clearError();
  if (ctx_ != nullptr) OnRequestHangup(*ctx_, channel_);
}

PortSet MakeQtSerialPorts() {
  PortSet ports;
  for (auto& port : ports) port = std::make_unique<QtSerialPort>();
  return ports;
}

void BindQtSerialPorts(Context& ctx) {
  for (int k = 0; k < kChannelCount; ++k)
    if (auto* port = dynamic_cast<QtSerialPort*>(ctx.ports[k].get())) port->Bind(ctx, k);
}

}  // namespace quorlin::platform
