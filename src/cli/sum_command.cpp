// quorlin-cli sum FILE: the checksums a programmer would show for a file's bytes.

#include "cli_support.h"
#include "commands.h"
#include "image/checksums.h"
#include "image/file_bytes.h"
#include "wire/checks.h"

namespace quorlin::cli {

int RunSum(const Arguments& args) {
  if (args.size() != 1) return Fail("usage: quorlin-cli sum FILE");
  // The 16-bit check and the byte sum cover at most 16 MiB; larger files are
  // no programmer image, and reading them whole would only exhaust memory.
  constexpr size_t kMaxSumBytes = 0x1000000;
  const FileBytes file = ReadFileBytes(args[0], kMaxSumBytes + 1);
  if (!file.Ok) return Fail(file.Error);
  if (file.Bytes.size() > kMaxSumBytes)
    return Fail(args[0] + " is larger than 16 MiB, the most the checksums cover");
  const std::span<const uint8_t> bytes(file.Bytes);
  // An empty file has an empty range; last < first gives each routine's empty value.
  const uint32_t last = bytes.empty() ? 0 : static_cast<uint32_t>(bytes.size() - 1);
  const uint32_t first = bytes.empty() ? 1 : 0;
  QJsonObject out;
  out["Size"] = static_cast<qint64>(bytes.size());
  out["Crc16"] = Crc16(bytes, first, last);
  out["AccSum"] = static_cast<qint64>(AccSum(bytes, first, last));
  out["Crc32Ti"] = static_cast<qint64>(Crc32Ti(bytes, first, last));
  out["Crc32File"] = static_cast<qint64>(Crc32File(bytes, first, last));
  PrintJson(out);
  return kExitOk;
}

}  // namespace quorlin::cli
