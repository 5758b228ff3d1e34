#pragma once
// What quorlin-cli run shows while it works: the message panel lines as they
// come, or on a terminal one live line per channel.

#include <cstddef>
#include <string>
#include <vector>

#include "state/context.h"

namespace quorlin::cli {

// Prints the panel lines not printed yet.
class PanelPrinter {
 public:
  void PrintNew(const Context& ctx);

 private:
  size_t printed_ = 0;
};

// One line per listed channel, redrawn in place: C-number, port, step,
// progress bar and percentage, and the channel's last line.
class LiveDisplay {
 public:
  explicit LiveDisplay(std::vector<std::string> ports) : ports_(std::move(ports)) {}
  void Draw(const Context& ctx);

 private:
  std::vector<std::string> ports_;
  size_t drawn_ = 0;
};

// The texts a channel posted ("> time Cn: text" lines), without the time and
// channel prefix.
std::vector<std::string> ChannelLines(const Context& ctx, int channel);

}  // namespace quorlin::cli
