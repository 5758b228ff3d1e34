#include "run_ops.h"

#include <array>

#include "ops/engine_commands.h"

namespace quorlin::cli {
namespace {

// An engine command that takes no value.
template <void (*Command)(Context&)>
bool Click(RunSession& session, std::string_view value, std::string& error) {
  if (!value.empty()) {
    error = "this operation takes no value";
    return false;
  }
  Command(session.Ctx);
  return true;
}

const std::array kOps{
    RunOp{"blank", Click<SpdBtnBlankChkClick>},
    RunOp{"erase", Click<SpdBtnEraseClick>},
    RunOp{"program", Click<SpdBtnProgClick>},
    RunOp{"verify", Click<SpdBtnVerifyClick>},
    RunOp{"auto", Click<AutoProg1Click>},
    RunOp{"fuse", Click<SpdBtnFuseClick>},
    RunOp{"nonmain", Click<SpdBtnWtNoMAClick>},
    RunOp{"dssm-erase", Click<DSSMMASSERASE1Click>},
    RunOp{"dssm-reset", Click<DSSMFactoryReset1Click>},
};

const std::array<RunOption, 0> kOptions{};

}  // namespace

std::span<const RunOp> RunOps() {
  return kOps;
}

std::span<const RunOption> RunOptions() {
  return kOptions;
}

const RunOp* FindRunOp(std::string_view word, std::string_view& value) {
  for (const RunOp& op : kOps) {
    const std::string_view name = op.Name;
    if (name.ends_with('=')) {
      if (word.starts_with(name)) {
        value = word.substr(name.size());
        return &op;
      }
    } else if (word == name) {
      value = {};
      return &op;
    }
  }
  return nullptr;
}

}  // namespace quorlin::cli
