// quorlin-cli sum FILE: the checksums a programmer would show for a file's bytes.

#include <CLI/CLI.hpp>

#include "cli_support.h"
#include "commands.h"
#include "image/checksums.h"
#include "image/file_bytes.h"
#include "wire/checks.h"

namespace quorlin::cli {
namespace {

int RunSum(const std::string& path) {
  // The 16-bit check and the byte sum cover at most 16 MiB; larger files are
  // no programmer image, and reading them whole would only exhaust memory.
  constexpr size_t kMaxSumBytes = 0x1000000;
  const FileBytes file = ReadFileBytes(path, kMaxSumBytes + 1);
  if (!file.Ok) return Fail(file.Error);
  if (file.Bytes.size() > kMaxSumBytes)
    return Fail(path + " is larger than 16 MiB, the most the checksums cover");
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

}  // namespace

void AddSumCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "sum", "The checksums a programmer shows for a file's bytes: Size, Crc16, AccSum, Crc32Ti, Crc32File");
  auto path = std::make_shared<std::string>();
  command->add_option("FILE", *path, "The file, at most 16 MiB")->required();
  command->callback([path, &exitCode] { exitCode = RunSum(*path); });
}

}  // namespace quorlin::cli
