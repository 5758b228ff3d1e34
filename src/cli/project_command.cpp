// quorlin-cli save-project, project and save: project files and the image
// writers without the window.

#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>

#include "app/control_registry.h"
#include "checksum_json.h"
#include "cli_support.h"
#include "commands.h"
#include "image/image_writers.h"
#include "image/project_file.h"
#include "ops/chip_locks.h"
#include "ops/chip_selection.h"
#include "ops/object_file_load.h"
#include "ops/project_commands.h"

namespace quorlin::cli {
namespace {

// Settings holds each --set text as given, CONTROL=VALUE, and they are applied in that order.
struct SaveProjectRequest {
  std::string Chip;
  std::string File;
  std::string Out;
  std::vector<std::string> Settings;
};

// The "Output" option group accepts exactly one of the four optionals; RunSave tests them in the
// order bin, txt, bsl, nonmain.
struct SaveRequest {
  std::string Chip;
  std::string File;
  std::optional<std::string> Bin;
  std::optional<std::string> Txt;
  std::optional<std::string> Bsl;
  std::optional<std::string> Nonmain;
};

// Chooses the chip and loads the object file as the window's commands do.
// kExitOk, kExitFailure for a file that does not load, kExitUsage otherwise.
int SetUp(Headless& headless, const std::string& chip, const std::string& file) {
  Context& ctx = *headless.ctx;
  ctx.state.CmdLineMode = 1;
  std::string error;
  if (!SelectChipByName(ctx, chip, error)) return Fail(error);
  // A load that is refused or fails prints the file name, then the loader's message when it gave
  // one.
  const ObjectFileLoad load = LoadObjectFileAt(ctx, file, kReadPastBadLines);
  if (load.Result == ObjectFileLoad::Outcome::Loaded) return kExitOk;
  std::fprintf(stderr, "quorlin-cli: cannot load %s%s\n", file.c_str(),
               load.Error.empty() ? "" : (": " + load.Error).c_str());
  return load.Result == ObjectFileLoad::Outcome::RefusedExtension ? kExitUsage : kExitFailure;
}

// Sets up the chip and file, applies each --set in order, and stops at the first one refused; it
// then saves the project and prints a JSON report with checksums.
int RunSaveProject(const SaveProjectRequest& request) {
  Headless headless;
  Context& ctx = *headless.ctx;
  if (const int code = SetUp(headless, request.Chip, request.File); code != kExitOk) return code;
  for (const std::string& setting : request.Settings) {
    // The name is the text before the first '=' and the value is the rest, so "A=b=c" sets control
    // "A" to "b=c".
    const size_t eq = setting.find('=');
    const std::string reason = SetControl(ctx, setting.substr(0, eq), setting.substr(eq + 1));
    if (!reason.empty()) return Fail("--set " + setting + ": " + reason);
  }
  // The box count is taken before saving, so only a box that the save itself showed is used as the
  // reason.
  const size_t boxesBefore = headless.prompter.BoxesShown();
  if (!SaveProjectToPath(ctx, request.Out)) {
    // A refused setting is told only in its box; otherwise the panel's last line says why.
    const std::vector<ShownBox>& boxes = headless.prompter.Boxes();
    const size_t shown = headless.prompter.BoxesShown();
    // The second test makes sure the kept list really holds that box before back() is read;
    // otherwise the panel's last line is used.
    const bool boxTells = shown > boxesBefore && shown <= boxes.size();
    std::fprintf(stderr, "quorlin-cli: %s\n",
                 (boxTells ? boxes.back().Text : ctx.panel.Lines().back()).c_str());
    return kExitFailure;
  }
  QJsonObject report;
  report["Project"] = QString::fromStdString(request.Out);
  report["ChipName"] = QString::fromStdString(ctx.state.ChipName);
  report["ObjFileName"] = QString::fromStdString(ctx.state.ObjFileName);
  AddChecksumFields(report, ctx.state);
  PrintJson(report);
  return kExitOk;
}

// The file must exist as a regular file before any context is built.
int RunProject(const std::string& path) {
  std::error_code fsError;
  if (!std::filesystem::is_regular_file(path, fsError)) return Fail("no such file: " + path);
  Headless headless;
  Context& ctx = *headless.ctx;
  ctx.state.CmdLineMode = 1;
  const ProjectLoad load = LoadProjectFromPath(ctx, path);
  // Only an unreadable project fails without a report; every other result still prints one.
  if (load.Result == kProjectUnreadable) return Fail(ctx.panel.Lines().back());

  QJsonObject report;
  // Result is the numeric load result and Message is its text; the chip, checksums and settings
  // are added only for kProjectOk.
  report["Result"] = load.Result;
  report["Message"] = QString::fromStdString(ProjectResultText(load.Result));
  if (load.Result == kProjectOk) {
    const AppState& s = ctx.state;
    report["ChipName"] = QString::fromStdString(s.ChipName);
    report["ObjFileName"] = QString::fromStdString(s.ObjFileName);
    AddChecksumFields(report, s);
    // True when the loaded setup would lock chips in any way other than ChipLock::None.
    report["LocksChips"] = LockOfSetup(ctx.controls, ctx.images, ctx.state) != ChipLock::None;
    QJsonObject settings;
    for (const auto& [name, value] : ProjectCfgSettings(ctx.state))
      settings[QString::fromStdString(name)] = static_cast<qint64>(value);
    report["Settings"] = settings;
  }
  PrintJson(report);
  // A refused project still prints its report, but exits with kExitFailure.
  return load.Result == kProjectOk ? kExitOk : kExitFailure;
}

int RunSave(const SaveRequest& request) {
  const auto& [chip, file, bin, txt, bsl, nonmain] = request;
  std::string error;
  Headless headless;
  // Const because the writers only read the loaded state and images.
  const Context& ctx = *headless.ctx;
  if (const int code = SetUp(headless, chip, file); code != kExitOk) return code;
  const AppState& s = ctx.state;
  if (bin) {
    error = WriteBinRange(*bin, ctx.images.MainImage, 0, s.MainFlashEnd);
  } else if (txt) {
    error = WriteTiTxtImage(ctx.state, ctx.images, *txt);
  } else if (bsl) {
    // The BSL area as TI-TXT for a .txt name, else as binary.
    error = UpperExtension(*bsl) == ".TXT"
                ? WriteTiTxtBsl(ctx.state, ctx.images, *bsl)
                : WriteBinRange(*bsl, ctx.images.MainImage, s.BslFlashStart, s.BslFlashEnd);
  } else {
    // The end is inclusive: InfoSegCount segments of 128 bytes, so 4 segments write bytes 0 to
    // 511.
    error = WriteBinRange(*nonmain, ctx.images.NonmainImage, 0, s.InfoSegCount * 128 - 1);
  }
  // Each writer returns an empty string on success and the message otherwise.
  if (!error.empty()) {
    std::fprintf(stderr, "quorlin-cli: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

void AddSaveProjectCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "save-project", "Choose a chip, load an object file, set controls and save it all as a project file");
  auto request = std::make_shared<SaveProjectRequest>();
  command->add_option("--chip", request->Chip, "The chip's name as the chip table spells it")->required();
  command->add_option("--file", request->File, "The object file to load")->required();
  command->add_option("--out", request->Out, "The project file to write")->type_name("P.POV")->required();
  // Collects the repeated --set CONTROL=VALUE texts into Settings.
  AddSettingsOption(*command, request->Settings);
  command->callback([request, &exitCode] { exitCode = RunSaveProject(*request); });
}

void AddProjectCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "project",
      "Load a project file and report its chip, object file, checksums and settings; exits 1 when "
      "the project is refused");
  // Shared so the path outlives this function for the callback that reads it after parsing.
  auto path = std::make_shared<std::string>();
  command->add_option("PROJECT", *path, "The project file")->type_name("P.POV")->required();
  command->callback([path, &exitCode] { exitCode = RunProject(*path); });
}

void AddSaveCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "save", "Load an object file for a chip and write one image or region file, as the window's Save does");
  auto request = std::make_shared<SaveRequest>();
  command->add_option("--chip", request->Chip, "The chip's name as the chip table spells it")->required();
  command->add_option("--file", request->File, "The object file to load")->required();
  // require_option(1) makes CLI11 reject none or several of the outputs as a usage error.
  CLI::Option_group* output = command->add_option_group("Output", "Exactly one of");
  output->add_option("--bin", request->Bin, "Main memory from 0 to MainFlashEnd as binary");
  output->add_option("--txt", request->Txt, "The image as TI-TXT");
  output->add_option("--bsl", request->Bsl, "The BSL area (TI-TXT for a .txt name, else binary)");
  output->add_option("--nonmain", request->Nonmain, "The NONMAIN area as binary");
  output->require_option(1);
  command->callback([request, &exitCode] { exitCode = RunSave(*request); });
}

}  // namespace quorlin::cli
