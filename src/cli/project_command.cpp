// quorlin-cli save-project, project and save: project files and the image
// writers without the window.

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>

#include "app/control_registry.h"
#include "chips/chip_selection.h"
#include "cli_support.h"
#include "commands.h"
#include "image/chip_locks.h"
#include "image/image_writers.h"
#include "image/object_file_load.h"
#include "image/project_file.h"
#include "ops/project_commands.h"

namespace quorlin::cli {
namespace {

constexpr const char* kSaveProjectUsage =
    "usage: quorlin-cli save-project --chip NAME --file F [--set CONTROL=VALUE]... --out P.POV";
constexpr const char* kProjectUsage = "usage: quorlin-cli project P.POV";
constexpr const char* kSaveUsage =
    "usage: quorlin-cli save --chip NAME --file F (--bin OUT | --txt OUT | --bsl OUT | --nonmain OUT)";

// Chooses the chip and loads the object file as the window's commands do.
// kExitOk, kExitFailure for a file that does not load, kExitUsage otherwise.
int SetUp(Headless& headless, const std::string& chip, const std::string& file) {
  Context& ctx = *headless.ctx;
  ctx.state.CmdLineMode = 1;
  std::string error;
  if (!SelectChipByName(ctx, chip, error)) return Fail(error);
  const ObjectFileLoad load = LoadObjectFileAt(ctx, file, kReadPastBadLines);
  if (load.Result == ObjectFileLoad::Outcome::Loaded) return kExitOk;
  std::fprintf(stderr, "quorlin-cli: cannot load %s%s\n", file.c_str(),
               load.Error.empty() ? "" : (": " + load.Error).c_str());
  return load.Result == ObjectFileLoad::Outcome::RefusedExtension ? kExitUsage : kExitFailure;
}

QJsonObject Checksums(const AppState& s) {
  QJsonObject out;
  out["FileCrc32"] = static_cast<qint64>(s.FileCrc32);
  out["FileAcc32"] = static_cast<qint64>(s.FileAcc32);
  out["ImageCrc32"] = static_cast<qint64>(s.ImageCrc32);
  out["ImageAcc32"] = static_cast<qint64>(s.ImageAcc32);
  out["BlankCrc32"] = static_cast<qint64>(s.BlankCrc32);
  out["MainCrc16"] = s.MainCrc16;
  out["MainAcc16"] = s.MainAcc16;
  out["InfoCrc16"] = s.InfoCrc16;
  out["InfoAcc16"] = s.InfoAcc16;
  out["BslCrc16"] = s.BslCrc16;
  out["BslAcc16"] = s.BslAcc16;
  out["NonmainCrc16"] = s.NonmainCrc16;
  out["NonmainAcc16"] = s.NonmainAcc16;
  return out;
}

}  // namespace

int RunSaveProject(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const auto chip = TakeOption(args, "--chip", error);
  const auto file = TakeOption(args, "--file", error);
  const auto out = TakeOption(args, "--out", error);
  const std::vector<std::string> settings = TakeRepeatedOption(args, "--set", error);
  if (!error.empty()) return Fail(error);
  if (!chip || !file || !out || !args.empty()) return Fail(kSaveProjectUsage);

  Headless headless;
  Context& ctx = *headless.ctx;
  if (const int code = SetUp(headless, *chip, *file); code != kExitOk) return code;
  for (const std::string& setting : settings) {
    const size_t eq = setting.find('=');
    if (eq == std::string::npos) return Fail("--set needs CONTROL=VALUE: " + setting);
    const std::string reason = SetControl(ctx, setting.substr(0, eq), setting.substr(eq + 1));
    if (!reason.empty()) return Fail("--set " + setting + ": " + reason);
  }
  const size_t boxesBefore = headless.prompter.BoxesShown();
  if (!SaveProjectToPath(ctx, *out)) {
    // A refused setting is told only in its box; otherwise the panel's last line says why.
    const std::vector<ShownBox>& boxes = headless.prompter.Boxes();
    const size_t shown = headless.prompter.BoxesShown();
    const bool boxTells = shown > boxesBefore && shown <= boxes.size();
    std::fprintf(stderr, "quorlin-cli: %s\n",
                 (boxTells ? boxes.back().Text : ctx.panel.Lines().back()).c_str());
    return kExitFailure;
  }
  QJsonObject report;
  report["Project"] = QString::fromStdString(*out);
  report["ChipName"] = QString::fromStdString(ctx.state.ChipName);
  report["ObjFileName"] = QString::fromStdString(ctx.state.ObjFileName);
  report["Checksums"] = Checksums(ctx.state);
  PrintJson(report);
  return kExitOk;
}

int RunProject(const Arguments& args) {
  if (args.size() != 1 || args[0].starts_with("--")) return Fail(kProjectUsage);
  std::error_code fsError;
  if (!std::filesystem::is_regular_file(args[0], fsError)) return Fail("no such file: " + args[0]);
  Headless headless;
  Context& ctx = *headless.ctx;
  ctx.state.CmdLineMode = 1;
  const ProjectLoad load = LoadProjectFromPath(ctx, args[0]);
  if (load.Result == kProjectUnreadable) return Fail(ctx.panel.Lines().back());

  QJsonObject report;
  report["Result"] = load.Result;
  report["Message"] = QString::fromStdString(ProjectResultText(load.Result));
  if (load.Result == kProjectOk) {
    const AppState& s = ctx.state;
    report["ChipName"] = QString::fromStdString(s.ChipName);
    report["ObjFileName"] = QString::fromStdString(s.ObjFileName);
    report["Checksums"] = Checksums(s);
    report["LocksChips"] = LockOfSetup(ctx) != ChipLock::None;
    QJsonObject settings;
    for (const auto& [name, value] : ProjectCfgSettings(ctx))
      settings[QString::fromStdString(name)] = static_cast<qint64>(value);
    report["Settings"] = settings;
  }
  PrintJson(report);
  return load.Result == kProjectOk ? kExitOk : kExitFailure;
}

int RunSave(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const auto chip = TakeOption(args, "--chip", error);
  const auto file = TakeOption(args, "--file", error);
  const auto bin = TakeOption(args, "--bin", error);
  const auto txt = TakeOption(args, "--txt", error);
  const auto bsl = TakeOption(args, "--bsl", error);
  const auto nonmain = TakeOption(args, "--nonmain", error);
  if (!error.empty()) return Fail(error);
  const int outputs = !!bin + !!txt + !!bsl + !!nonmain;
  if (!chip || !file || outputs != 1 || !args.empty()) return Fail(kSaveUsage);

  Headless headless;
  const Context& ctx = *headless.ctx;
  if (const int code = SetUp(headless, *chip, *file); code != kExitOk) return code;
  const AppState& s = ctx.state;
  if (bin) {
    error = WriteBinRange(*bin, ctx.images.MainImage, 0, s.MainFlashEnd);
  } else if (txt) {
    error = WriteTiTxtImage(ctx, *txt);
  } else if (bsl) {
    // The BSL area as TI-TXT for a .txt name, else as binary.
    error = UpperExtension(*bsl) == ".TXT"
                ? WriteTiTxtBsl(ctx, *bsl)
                : WriteBinRange(*bsl, ctx.images.MainImage, s.BslFlashStart, s.BslFlashEnd);
  } else {
    error = WriteBinRange(*nonmain, ctx.images.NonmainImage, 0, s.InfoSegCount * 128 - 1);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "quorlin-cli: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace quorlin::cli
