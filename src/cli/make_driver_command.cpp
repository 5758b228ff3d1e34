// quorlin-cli make-driver --out FILE [--payload FILE]: writes a flash driver
// file that the program accepts, around the given driver data or a demo
// pattern, with a fresh key and five descriptors that share the data out.

#include <CLI/CLI.hpp>
#include <random>

#include "cli_support.h"
#include "commands.h"
#include "image/driver_file.h"
#include "image/file_bytes.h"

namespace quorlin::cli {
namespace {

// The length of the demo pattern when no --payload is given.
constexpr size_t kDemoDataLength = 4096;

std::vector<uint8_t> DemoData() {
  std::vector<uint8_t> data(kDemoDataLength);
  // Byte i is (31 * i + i / 256) mod 256: i = 1 gives 31, and i = 256 gives 7936 + 1, whose low
  // byte is 1.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 31 + (i >> 8)) & 0xFF);
  return data;
}

std::array<uint8_t, kDriverKeySize> FreshKey() {
  std::random_device source;
  std::array<uint8_t, kDriverKeySize> key;
  // Each random_device draw is cut down to its low byte.
  for (uint8_t& k : key) k = static_cast<uint8_t>(source());
  return key;
}

struct MakeDriverRequest {
  std::string Out;
  std::optional<std::string> Payload;
};

// Gets the data from --payload or the demo pattern, builds the file with a fresh key and even
// descriptors, writes it, then prints the path, sizes and descriptors as JSON.
int RunMakeDriver(const MakeDriverRequest& request) {
  const std::optional<std::string>& payload = request.Payload;
  std::string error;

  std::vector<uint8_t> data;
  if (payload) {
    // Asks for one byte more than the limit, so an oversized payload shows as a size above
    // kMaxDriverDataLength in the check below.
    FileBytes file = ReadFileBytes(*payload, kMaxDriverDataLength + 1);
    if (!file.Ok) return Fail(file.Error);
    if (file.Bytes.size() > kMaxDriverDataLength)
      return Fail(*payload + " is longer than the " + std::to_string(kMaxDriverDataLength) +
                  " bytes a driver file can carry");
    data = std::move(file.Bytes);
  } else {
    data = DemoData();
  }

  // The same descriptors go into the file and into the JSON, so the printed Start and Length pairs
  // are the ones built in.
  const auto descriptors = EvenDriverDescriptors(data.size());
  // A new key is drawn on every run, so two runs on the same data give different files; nullopt
  // from BuildDriverFile ends the command.
  const std::optional<std::vector<uint8_t>> driver = BuildDriverFile(data, FreshKey(), descriptors);
  if (!driver) return Fail("driver data too long");
  // The file is written only once it has been built; a failed write exits 2 with the write error.
  if (!WriteBytesFile(request.Out, *driver, error)) return Fail(error);

  QJsonObject result;
  result["Path"] = QString::fromStdString(request.Out);
  result["Size"] = static_cast<qint64>(driver->size());
  result["DataLength"] = static_cast<qint64>(data.size());
  QJsonArray pieces;
  for (const DriverDescriptor& d : descriptors)
    pieces.append(QJsonObject{{"Start", d.Start}, {"Length", d.Length}});
  result["Descriptors"] = pieces;
  PrintJson(result);
  return kExitOk;
}

}  // namespace

void AddMakeDriverCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "make-driver", "Write a flash driver file that the program accepts, for tests and the demo");
  auto request = std::make_shared<MakeDriverRequest>();
  command->add_option("--out", request->Out, "The driver file to write")->required();
  command->add_option("--payload", request->Payload,
                      "The driver data (default: a demo pattern of 4096 bytes)");
  command->callback([request, &exitCode] { exitCode = RunMakeDriver(*request); });
}

}  // namespace quorlin::cli
