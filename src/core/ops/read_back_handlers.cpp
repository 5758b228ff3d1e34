#include "ops/step_handlers.h"

namespace quorlin {

std::span<const StepHandler> ReadBackStepHandlers() {
  return {};
}

}  // namespace quorlin
