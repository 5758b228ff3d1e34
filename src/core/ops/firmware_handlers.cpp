/*
 * Supplies an empty list of step handlers for firmware steps.
 */
#include "ops/step_handlers.h"

namespace quorlin {

std::span<const StepHandler> FirmwareStepHandlers() {
  return {};
}

}  // namespace quorlin
