/*
 * Builds the process context, giving each channel the port the context owns for it, and makes a
 * set of in-memory ports.
 */
#include "state/context.h"

#include "seams/memory_serial_port.h"

namespace quorlin {

Context::Context(Prompter& prompterSeam, const Clock& clockSeam, PortSet portSet)
    : prompter(prompterSeam), clock(clockSeam), ports(std::move(portSet)) {
  // This runs after ports has been moved in, so each channel points into the context's own set and
  // owns nothing.
  for (int i = 0; i < kChannelCount; ++i) channels[i].Port = ports[i].get();
  showLogWriteFailure = [this](const std::string& text) {
    prompter.ShowBox(BoxKind::Error, text, BoxButtons::Ok);
  };
}

PortSet MakeMemoryPorts() {
  PortSet ports;
  for (auto& port : ports) port = std::make_unique<MemorySerialPort>();
  return ports;
}

}  // namespace quorlin
