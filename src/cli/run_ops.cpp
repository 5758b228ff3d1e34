#include "run_ops.h"

#include <array>

#include "image/object_file_load.h"
#include "ops/engine_commands.h"
#include "run_transfer_ops.h"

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
    RunOp{"program", Click<SpdBtnProgClick>, nullptr, CheckImageReady},
    RunOp{"verify", Click<SpdBtnVerifyClick>, nullptr, CheckImageReady},
    RunOp{"auto", Click<AutoProg1Click>, nullptr, CheckImageReady},
    RunOp{"fuse", Click<SpdBtnFuseClick>},
    RunOp{"nonmain", Click<SpdBtnWtNoMAClick>, nullptr, CheckImageReady},
    RunOp{"dssm-erase", Click<DSSMMASSERASE1Click>},
    RunOp{"dssm-reset", Click<DSSMFactoryReset1Click>},
    RunOp{"download", StartDownloadOp, FinishDownloadOp, CheckDownloadOp},
    RunOp{"firmware", StartFirmwareOp},
    RunOp{"read", StartReadOp, FinishReadOp},
    RunOp{"read-bsl", StartReadBslOp, FinishReadOp},
    RunOp{"read-addr=", StartReadAddressOp, nullptr, CheckReadAddressOp},
};

const std::array kOptions{
    RunOption{"--image-out", "after read or read-bsl: write all of the main image to this file"},
    RunOption{"--nonmain-out", "after read or read-bsl: write all of the NONMAIN image to this file"},
    RunOption{"--standalone-wait-ms",
              "after download: keep listening this long for standalone progress reports"},
};

}  // namespace

bool CheckImageReady(const RunSession& session, std::string_view, std::string& error) {
  error = ImageRefusalText(session.Ctx);
  return error.empty();
}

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
