/*
 * Implements the run operations that move data between the host and the programmers: standalone
 * download, firmware upgrade, chip and BSL read-back, and reading an address range. Start
 * functions refuse stray values and then call the engine's command. Check functions parse the same
 * input beforehand, so bad text is reported before anything starts. FinishDownloadOp waits any
 * extra time and turns NG counts into a failure, and FinishReadOp writes the images that were read
 * back to the files the options name.
 */
#include "run_transfer_ops.h"

#include <charconv>
#include <optional>
#include <vector>

#include "cli_support.h"
#include "image/image_writers.h"
#include "ops/firmware_upgrade.h"
#include "ops/read_back.h"
#include "ops/standalone_download.h"
#include "state/integer_text.h"
#include "state/message_panel.h"

namespace quorlin::cli {
namespace {

// One day, 86,400,000 ms, which still fits in an int.
constexpr int kMaxStandaloneWaitMs = 24 * 60 * 60 * 1000;

bool NoValue(std::string_view value, std::string& error) {
  if (value.empty()) return true;
  error = "this operation takes no value";
  return false;
}

// An absent option means no extra wait. "1500ms" fails because parsing stops at 'm', and negatives
// fail the range test.
std::optional<int> StandaloneWaitMs(const RunSession& session, std::string& error) {
  const auto option = session.Options.find("--standalone-wait-ms");
  if (option == session.Options.end()) return 0;
  int ms = -1;
  const std::string& text = option->second;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (ec != std::errc() || end != text.data() + text.size() || ms < 0 || ms > kMaxStandaloneWaitMs) {
    error = "--standalone-wait-ms needs a number of milliseconds from 0 to " +
            std::to_string(kMaxStandaloneWaitMs);
    return std::nullopt;
  }
  return ms;
}

struct ReadAddressValue {
  uint32_t Address = 0;
  int Length = 0;
};

std::optional<ReadAddressValue> ParseReadAddress(std::string_view value, std::string& error) {
  const size_t colon = value.find(':');
  std::optional<uint32_t> address;
  std::optional<uint32_t> length;
  // Without a colon both parts stay empty, so "0x1000" alone is refused.
  if (colon != std::string_view::npos) {
    address = ParseInteger32(value.substr(0, colon));
    length = ParseInteger32(value.substr(colon + 1));
  }
  if (!address || !length ||
      *length < kReadLengthMin || *length > kReadLengthMax) {
    error = "needs ADDR:LEN with LEN from 16 to 1024, e.g. read-addr=0x1000:64";
    return std::nullopt;
  }
  // "0x1000:64" gives Address 0x1000 and Length 64, as ParseInteger32 reads the two parts.
  return ReadAddressValue{*address, static_cast<int>(*length)};
}

// The chip's part of the image, first to last, to the option's file when given.
bool WriteImage(const RunSession& session, const char* option, std::span<const uint8_t> image, int64_t last,
                std::string& error) {
  const auto path = session.Options.find(option);
  // When the option is not given there is nothing to write, and that counts as success.
  if (path == session.Options.end()) return true;
  error = WriteBinRange(path->second, image, 0, last);
  return error.empty();
}

}  // namespace

bool StartDownloadOp(RunSession& session, std::string_view value, std::string& error) {
  if (!NoValue(value, error)) return false;
  SpdBtnDownLoadClick(session.Ctx);
  return true;
}

bool CheckDownloadOp(const RunSession& session, std::string_view value, std::string& error) {
  return NoValue(value, error) && StandaloneWaitMs(session, error).has_value() &&
         CheckImageReady(session, value, error);
}

bool FinishDownloadOp(RunSession& session, std::string& error) {
  const std::optional<int> ms = StandaloneWaitMs(session, error);
  if (!ms) return false;
  // The predicate never becomes true, so the loop runs the whole wait while reports come in.
  if (*ms > 0) RunEventLoopUntil([] { return false; }, *ms);
  std::string ng;
  // Channels 1 and 3 with NgCount 2 and 1 give "C1 NG=2, C3 NG=1".
  for (size_t k = 0; k < session.Ctx.channels.size(); ++k)
    if (session.Ctx.channels[k].NgCount > 0)
      ng += (ng.empty() ? "C" : ", C") + std::to_string(k + 1) + " NG=" + std::to_string(session.Ctx.channels[k].NgCount);
  if (ng.empty()) return true;
  error = "the standalone runs reported NG chips: " + ng;
  return false;
}

bool StartFirmwareOp(RunSession& session, std::string_view value, std::string& error) {
  if (!NoValue(value, error)) return false;
  DoFirmwareUpgrade1Click(session.Ctx);
  return true;
}

bool StartReadOp(RunSession& session, std::string_view value, std::string& error) {
  if (!NoValue(value, error)) return false;
  ReadChipmemory1Click(session.Ctx);
  return true;
}

bool StartReadBslOp(RunSession& session, std::string_view value, std::string& error) {
  if (!NoValue(value, error)) return false;
  ReadBSLMemory1Click(session.Ctx);
  return true;
}

bool FinishReadOp(RunSession& session, std::string& error) {
  const Images& images = session.Ctx.images;
  const AppState& s = session.Ctx.state;
  // The && stops at the first failed write, so a failing --image-out leaves --nonmain-out
  // unwritten. The second file ends at InfoSegCount*128-1, so 4 segments write bytes 0 to 511.
  return WriteImage(session, "--image-out", images.MainImage, s.MainFlashEnd, error) &&
         WriteImage(session, "--nonmain-out", images.NonmainImage, s.InfoSegCount * 128 - 1, error);
}

bool CheckReadAddressOp(const RunSession&, std::string_view value, std::string& error) {
  return ParseReadAddress(value, error).has_value();
}

bool StartReadAddressOp(RunSession& session, std::string_view value, std::string& error) {
  const std::optional<ReadAddressValue> range = ParseReadAddress(value, error);
  if (!range) return false;
  // When ReadAddressReady is false nothing starts, yet the call still succeeds.
  if (ReadAddressReady(session.Ctx)) ReadAddressRange(session.Ctx, range->Address, range->Length);
  return true;
}

}  // namespace quorlin::cli
