// quorlin-cli load --chip NAME FILE: the Load File command for a chip, with
// what it loaded as JSON.

#include <QJsonArray>
#include <QJsonObject>

#include "chips/chip_selection.h"
#include "cli_support.h"
#include "commands.h"
#include "image/chip_locks.h"
#include "image/nonmain.h"
#include "image/object_file_load.h"
#include "state/text_format.h"

namespace quorlin::cli {
namespace {

constexpr const char* kLoadUsage =
    "usage: quorlin-cli load --chip NAME [--abort-on-error] [--image-out F] [--nonmain-out F] FILE";

// The boot configuration record as the next operation sends it; null on an MSP430.
QJsonValue NonmainReport(const Context& ctx) {
  if (!ctx.state.IsMSPM0) return QJsonValue();
  const BootConfig c = BootConfigAsSent(ctx);
  return QJsonObject{{"Layout", BootLayoutName(c.Layout)},
                     {"DebugAccess", AccessName(c.DebugAccess)},
                     {"SwdPort", AccessName(c.SwdPort)},
                     {"Bootloader", AccessName(c.Bootloader)},
                     {"MassErase", AccessName(c.MassErase)},
                     {"FactoryReset", AccessName(c.FactoryReset)},
                     {"NonmainWriteProtect", c.WriteProtectPermanent ? "permanent" : "off"},
                     {"Recoverable", c.Recoverable}};
}

QJsonObject Report(const Context& ctx, const ObjectFileLoad& load) {
  const AppState& s = ctx.state;
  QJsonObject out;
  out["FileRangeStart"] = static_cast<qint64>(s.FileRangeStart);
  out["FileRangeEnd"] = static_cast<qint64>(s.FileRangeEnd);
  out["FileAcc32"] = static_cast<qint64>(s.FileAcc32);
  out["FileCrc32"] = static_cast<qint64>(s.FileCrc32);
  out["MainCrc16"] = s.MainCrc16;
  out["MainAcc16"] = s.MainAcc16;
  out["ImageAcc32"] = static_cast<qint64>(s.ImageAcc32);
  out["ImageCrc32"] = static_cast<qint64>(s.ImageCrc32);
  out["NonmainInFile"] = s.NonmainInFile != 0;
  out["ImageLoaded"] = s.ImageLoaded != 0;
  out["ObjFileName"] = QString::fromStdString(s.ObjFileName);
  out["LocksChips"] = LockOfSetup(ctx) != ChipLock::None;
  out["Nonmain"] = NonmainReport(ctx);
  QJsonArray errors;
  for (const LineError& e : load.LineErrors) {
    errors.append(QJsonObject{{"line", static_cast<qint64>(e.Line)}, {"code", e.Code}});
  }
  out["LineErrors"] = errors;
  out["LineErrorCount"] = static_cast<qint64>(load.LineErrorCount);
  QJsonArray outside;
  for (const AddressRange& range : load.OutsideChip) {
    outside.append(QJsonObject{{"Start", QString::fromStdString(Format("0x%06X", range.Start))},
                               {"End", QString::fromStdString(Format("0x%06X", range.End))}});
  }
  out["OutsideChip"] = outside;
  out["Panel"] = PanelLines(ctx);
  return out;
}

}  // namespace

int RunLoad(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const auto chip = TakeOption(args, "--chip", error);
  const auto imageOut = TakeOption(args, "--image-out", error);
  const auto nonmainOut = TakeOption(args, "--nonmain-out", error);
  const bool abortOnError = TakeFlag(args, "--abort-on-error");
  if (!error.empty()) return Fail(error);
  if (!chip || args.size() != 1 || args[0].starts_with("--")) return Fail(kLoadUsage);

  Headless headless;
  Context& ctx = *headless.ctx;
  if (!SelectChipByName(ctx, *chip, error)) return Fail(error);
  const BadLineAnswer onBadLine = [abortOnError](uint32_t, int) { return !abortOnError; };
  const ObjectFileLoad load = LoadObjectFileAt(ctx, args[0], onBadLine);
  PrintJson(Report(ctx, load));

  if (load.Result == ObjectFileLoad::Outcome::RefusedExtension)
    return Fail("not an object file type: " + args[0]);
  if (load.Result != ObjectFileLoad::Outcome::Loaded) return Fail(load.Error);
  if (imageOut && !WriteBytesFile(*imageOut, ctx.images.MainImage, error)) return Fail(error);
  if (nonmainOut && !WriteBytesFile(*nonmainOut, ctx.images.NonmainImage, error)) return Fail(error);
  // The image keeps what was read before the bad line, but a script must see that the load stopped.
  return load.Aborted ? kExitFailure : kExitOk;
}

}  // namespace quorlin::cli
