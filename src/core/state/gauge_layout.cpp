/*
 * Shows the channel gauges stacked up from a fixed bottom position, labels each one with its
 * socket and port, and sets the info panel's height to fit them.
 */
#include "state/gauge_layout.h"

#include <algorithm>

#include "state/channel.h"
#include "state/controls.h"

namespace quorlin {

void LayoutGauges(Controls& controls, int channelCount) {
  const int count = std::clamp<int>(channelCount, 1, kChannelCount);
  // An odd count above one shows one extra gauge. For example, 3 channels show 4 gauges, and the
  // first top is 468 - 60 = 408. A count of 1 shows a single gauge.
  const int shown = std::min(kChannelCount, count + (count % 2 == 1 && count > 1 ? 1 : 0));
  const int firstTop = 468 - 20 * (shown - 1);
  for (int i = 0; i < kChannelCount; ++i) {
    Gauge& gauge = controls.Gauges[i];
    gauge.Visible = i < shown;
    gauge.Top = firstTop + 20 * i;
    // The port the search gives the channel: the list's item of its row.
    const std::vector<std::string>& ports = controls.ComboBoxCOM.Items;
    gauge.Slot = "C" + std::to_string(i + 1);
    if (static_cast<size_t>(i) < ports.size()) gauge.Slot += "  " + ports[static_cast<size_t>(i)];
  }
  static constexpr int kPanelHeightByShown[] = {0, 433, 412, 0, 372, 0, 332, 0, 292, 0, 252};
  controls.InfoMemoHeight = kPanelHeightByShown[shown];
}

}  // namespace quorlin
