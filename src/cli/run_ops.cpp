/*
 * Holds the table of operations that run accepts, the table of extra options some of them read,
 * and the lookup of an OP word. Each RunOp pairs a name and help line with a Start function, an
 * optional Finish that writes outputs, an optional Check for the input and a flag for
 * one-programmer operations. Engine commands that take no value join the table through Click,
 * which adapts them to Start's signature. RunOps and RunOptions hand both tables out as spans.
 */
#include "run_ops.h"

#include <array>

#include "ops/object_file_load.h"
#include "ops/engine_commands.h"
#include "ops/operation_names.h"
#include "run_transfer_ops.h"

namespace quorlin::cli {
namespace {

// An engine command that takes no value.
template <void (*Command)(Context&)>
bool Click(RunSession& session, std::string_view value, std::string& error) {
  // Any text after the word is refused before the engine command runs.
  if (!value.empty()) {
    error = "this operation takes no value";
    return false;
  }
  Command(session.Ctx);
  return true;
}

// FindRunOp walks this table in order and returns the first entry that matches.
const std::array kOps{
    RunOp{operation_name::kBlank, "blank check every chip", Click<SpdBtnBlankChkClick>},
    RunOp{operation_name::kErase, "erase every chip", Click<SpdBtnEraseClick>},
    RunOp{operation_name::kProgram, "program the loaded image", Click<SpdBtnProgClick>, nullptr,
          CheckImageReady},
    RunOp{operation_name::kVerify, "verify the chips against the loaded image", Click<SpdBtnVerifyClick>,
          nullptr, CheckImageReady},
    RunOp{operation_name::kAuto, "automatic programming: the chain the chip settings choose",
          Click<AutoProg1Click>, nullptr, CheckImageReady},
    RunOp{operation_name::kFuse, "blow the MSP430 fuse (needs --allow-permanent-lock)",
          Click<SpdBtnFuseClick>},
    RunOp{operation_name::kNonmain, "write the MSPM0 NONMAIN configuration", Click<SpdBtnWtNoMAClick>,
          nullptr, CheckImageReady},
    RunOp{operation_name::kDssmErase, "MSPM0 mass erase through the debug subsystem mailbox",
          Click<DSSMMASSERASE1Click>},
    RunOp{operation_name::kDssmReset, "MSPM0 factory reset through the debug subsystem mailbox",
          Click<DSSMFactoryReset1Click>},
    RunOp{operation_name::kDownload, "download image and settings into the programmers for standalone use",
          StartDownloadOp, FinishDownloadOp, CheckDownloadOp},
    RunOp{operation_name::kFirmware, "upgrade the programmers' firmware from QuorlinX.FWR", StartFirmwareOp},
    RunOp{operation_name::kRead, "read the chip memory back from C1; see --image-out, --nonmain-out",
          StartReadOp, FinishReadOp, nullptr, true},
    RunOp{operation_name::kReadBsl, "read the BSL area back from C1; see --image-out", StartReadBslOp,
          FinishReadOp, nullptr, true},
    RunOp{operation_name::kReadAddressWord, "read LEN bytes (16 to 1024) from ADDR of C1 into the panel",
          StartReadAddressOp, nullptr, CheckReadAddressOp, true},
};

const std::array kOptions{
    RunOption{"--image-out",
              "after read or read-bsl: write the main memory, 0 to MainFlashEnd, to this binary file"},
    RunOption{"--nonmain-out",
              "after read or read-bsl: write the chip's NONMAIN or information memory to this binary file"},
    RunOption{"--standalone-wait-ms",
              "after download: listen MS longer for standalone progress reports; NG chips fail the run"},
};

}  // namespace

// An empty refusal text from ImageRefusalText means the image is ready; the value is never looked
// at.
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
    // A name ending in '=' is matched as a prefix, and the rest of the word becomes the value:
    // "read-addr=0x1000:16" hands over "0x1000:16", while a bare "read-addr=" hands over an empty
    // value.
    if (name.ends_with('=')) {
      if (word.starts_with(name)) {
        value = word.substr(name.size());
        return &op;
      }
    } else if (word == name) {
      // Clears any value left from an earlier call, so operations without '=' always see an empty
      // one.
      value = {};
      return &op;
    }
  }
  return nullptr;
}

}  // namespace quorlin::cli
