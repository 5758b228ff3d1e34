/*
 * Searches the chip, download, firmware and read-back tables in that order; the first entry whose
 * step matches gives the handler, and no match gives null.
 */
#include "ops/step_handlers.h"

#include <array>

namespace quorlin {

ReplyHandler FindStepHandler(StepCode step) {
  const std::array<std::span<const StepHandler>, 4> tables = {ChipStepHandlers(), DownloadStepHandlers(),
                                                              FirmwareStepHandlers(), ReadBackStepHandlers()};
  for (const auto& table : tables)
    for (const StepHandler& entry : table)
      if (entry.Step == step) return entry.OnReply;
  return nullptr;
}

}  // namespace quorlin
