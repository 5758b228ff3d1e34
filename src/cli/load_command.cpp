// quorlin-cli load --chip NAME FILE: the Load File command for a chip, with
// what it loaded as JSON.

#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <QJsonObject>

#include "checksum_json.h"
#include "cli_support.h"
#include "commands.h"
#include "image/nonmain.h"
#include "ops/chip_locks.h"
#include "ops/chip_selection.h"
#include "ops/nonmain_view.h"
#include "ops/object_file_load.h"
#include "state/text_format.h"

namespace quorlin::cli {
namespace {

// ImageOut and NonmainOut are written only when given, and only after a load whose result is
// Loaded.
struct LoadRequest {
  std::string Chip;
  std::string File;
  std::optional<std::string> ImageOut;
  std::optional<std::string> NonmainOut;
  // When false, every bad line is answered with go on; when true, the first bad line stops the
  // load.
  bool AbortOnError = false;
};

// The boot configuration record as the next operation sends it; null on an MSP430.
QJsonValue NonmainReport(const Context& ctx) {
  if (!ctx.state.IsMSPM0) return QJsonValue();
  // Built from the controls, the images and the state together, so it shows the record the next
  // operation would send rather than only what the file held.
  const BootConfig c = BootConfigAsSent(ctx.controls, ctx.images, ctx.state);
  return QJsonObject{{"Layout", BootLayoutName(c.Layout)},
                     {"DebugAccess", AccessName(c.DebugAccess)},
                     {"SwdPort", AccessName(c.SwdPort)},
                     {"Bootloader", AccessName(c.Bootloader)},
                     {"MassErase", AccessName(c.MassErase)},
                     {"FactoryReset", AccessName(c.FactoryReset)},
                     {"NonmainWriteProtect", c.WriteProtectPermanent ? "permanent" : "off"},
                     {"Recoverable", c.Recoverable}};
}

// Collects the state after the load: the range, the checksums, the chip and its flags, the line
// errors and out-of-chip ranges that LoadObjectFileAt reported, and the message panel.
QJsonObject Report(const Context& ctx, const ObjectFileLoad& load) {
  const AppState& s = ctx.state;
  QJsonObject out;
  out["FileRangeStart"] = static_cast<qint64>(s.FileRangeStart);
  out["FileRangeEnd"] = static_cast<qint64>(s.FileRangeEnd);
  AddChecksumFields(out, s);
  out["ChipName"] = QString::fromStdString(s.ChipName);
  out["NonmainInFile"] = s.NonmainInFile != 0;
  out["ImageLoaded"] = s.ImageLoaded != 0;
  out["ObjFileName"] = QString::fromStdString(s.ObjFileName);
  out["LocksChips"] = LockOfSetup(ctx.controls, ctx.images, ctx.state) != ChipLock::None;
  out["Nonmain"] = NonmainReport(ctx);
  QJsonArray errors;
  for (const LineError& e : load.LineErrors) {
    errors.append(QJsonObject{{"line", static_cast<qint64>(e.Line)}, {"code", e.Code}});
  }
  out["LineErrors"] = errors;
  out["LineErrorCount"] = static_cast<qint64>(load.LineErrorCount);
  QJsonArray outside;
  for (const AddressRange& range : load.OutsideChip) {
    // Addresses get at least six upper-case hex digits, so 0x1000 shows as "0x001000".
    outside.append(QJsonObject{{"Start", QString::fromStdString(Format("0x%06X", range.Start))},
                               {"End", QString::fromStdString(Format("0x%06X", range.End))}});
  }
  out["OutsideChip"] = outside;
  out["Panel"] = PanelLines(ctx);
  return out;
}

int RunLoad(const LoadRequest& request) {
  std::string error;
  Headless headless;
  Context& ctx = *headless.ctx;
  // The chip is taken before the file is read, so the load runs against that chip's setup.
  if (!SelectChipByName(ctx, request.Chip, error)) return Fail(error);
  const bool abortOnError = request.AbortOnError;
  // Line and code are ignored; every bad line gets the same answer, and true means go on.
  const BadLineAnswer onBadLine = [abortOnError](uint32_t, int) { return !abortOnError; };
  const ObjectFileLoad load = LoadObjectFileAt(ctx, request.File, onBadLine);
  // The report is printed for every outcome before the exit code is chosen, so a failed load still
  // leaves its JSON on stdout.
  PrintJson(Report(ctx, load));

  // A refused extension gets a message of its own; any other outcome short of Loaded reports
  // load.Error, and both exit 2 through Fail.
  if (load.Result == ObjectFileLoad::Outcome::RefusedExtension)
    return Fail("not an object file type: " + request.File);
  if (load.Result != ObjectFileLoad::Outcome::Loaded) return Fail(load.Error);
  // The whole MainImage vector is written, not only the range that was loaded.
  if (request.ImageOut && !WriteBytesFile(*request.ImageOut, ctx.images.MainImage, error)) return Fail(error);
  if (request.NonmainOut && !WriteBytesFile(*request.NonmainOut, ctx.images.NonmainImage, error))
    return Fail(error);
  // The image keeps what was read before the bad line, but a script must see that the load stopped.
  return load.Aborted ? kExitFailure : kExitOk;
}

}  // namespace

void AddLoadCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "load",
      "Load an object file for a chip as Load File does, and report what it loaded; exits 1 when "
      "--abort-on-error stopped at a bad line");
  auto request = std::make_shared<LoadRequest>();
  // FILE is the one positional argument and must be given.
  command->add_option("FILE", request->File, "The object file (.hex .a43 .s19 .mot .txt .bin)")->required();
  command->add_option("--chip", request->Chip, "The chip's name as the chip table spells it")->required();
  command->add_flag("--abort-on-error", request->AbortOnError, "Stop at the first bad line");
  command->add_option("--image-out", request->ImageOut, "Write all of the main image (2 MiB) to this file");
  command->add_option("--nonmain-out", request->NonmainOut, "Write all of the NONMAIN image to this file");
  command->callback([request, &exitCode] { exitCode = RunLoad(*request); });
}

}  // namespace quorlin::cli
