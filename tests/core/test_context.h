#pragma once
// A fresh context per test over a scripted prompter, a fixed clock and
// in-memory ports.

#include <memory>

#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"

namespace quorlin::testing {

struct TestContext {
  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> owned = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  Context& ctx = *owned;
};

}  // namespace quorlin::testing
