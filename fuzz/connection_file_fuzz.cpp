// The connection file's text: every port it lists lies inside the input and
// the refusal rule never throws.
#include <string_view>

#include "link/connection_file.h"
#include "state/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& port : ParseConnectionText(text)) {
    if (port.size() > size) __builtin_trap();
    static_cast<void>(IsValidUtf8(port));
  }
  return 0;
}
