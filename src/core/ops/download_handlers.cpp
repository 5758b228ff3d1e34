#include "ops/step_handlers.h"

namespace quorlin {

std::span<const StepHandler> DownloadStepHandlers() {
  return {};
}

}  // namespace quorlin
