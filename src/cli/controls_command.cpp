// quorlin-cli controls [--chip NAME] [--json]: every control that --set
// accepts, as the chosen chip leaves it.

#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "app/control_registry.h"
#include "cli_support.h"
#include "commands.h"
#include "ops/chip_selection.h"

namespace quorlin::cli {
namespace {

// An empty Chip means no chip is taken, so the controls are as a fresh headless context has them.
struct ControlsRequest {
  std::string Chip;
  bool Json = false;
};

// Min and Max are added only when they are set; Items is added for combo-box and radio-group
// controls even when it is empty.
QJsonObject ControlJson(const ControlInfo& info) {
  QJsonObject out{{"Name", QString::fromStdString(info.Name)},
                  {"Caption", QString::fromStdString(info.Caption)},
                  {"CaptionEnglish", QString::fromStdString(info.CaptionEnglish)},
                  {"Kind", QString::fromStdString(info.Kind)},
                  {"Enabled", info.Enabled},
                  {"Shown", info.Shown}};
  if (info.Min) out["Min"] = *info.Min;
  if (info.Max) out["Max"] = *info.Max;
  if (info.Kind == "combo-box" || info.Kind == "radio-group") {
    QJsonArray items;
    for (const std::string& item : info.Items) items.append(QString::fromStdString(item));
    out["Items"] = items;
  }
  return out;
}

// One line a control: name, kind, range or items, whether it can be set now, caption.
void PrintTable(const std::vector<ControlInfo>& infos) {
  for (const ControlInfo& info : infos) {
    std::string values;
    if (info.Min && info.Max) values = std::to_string(*info.Min) + ".." + std::to_string(*info.Max);
    // Items are numbered from 0 and follow any range, so items A and B give "0=A|1=B".
    for (size_t i = 0; i < info.Items.size(); ++i)
      values += (i == 0 ? "" : "|") + std::to_string(i) + "=" + info.Items[i];
    // Hidden is checked first, so a hidden control reads "hidden" whether or not it is enabled.
    const char* state = !info.Shown ? "hidden" : !info.Enabled ? "disabled" : "settable";
    // The widths are minimums: printf pads shorter text and never cuts longer text, which instead
    // pushes the later columns to the right.
    std::printf("%-18s %-12s %-8s %s  %s%s%s\n", info.Name.c_str(), info.Kind.c_str(), state,
                info.CaptionEnglish.c_str(), info.Caption.c_str(), values.empty() ? "" : "  ",
                values.c_str());
  }
}

// Takes the chip by name as the dialog would, then describes ctx.controls as that leaves them: a
// table on stdout, or JSON with --json.
int RunControls(const ControlsRequest& request) {
  Headless headless;
  Context& ctx = *headless.ctx;
  std::string error;
  // A chip name that SelectChipByName rejects ends the command with its error before anything is
  // printed.
  if (!request.Chip.empty() && !SelectChipByName(ctx, request.Chip, error)) return Fail(error);
  const std::vector<ControlInfo> infos = DescribeControls(ctx.controls);
  if (!request.Json) {
    PrintTable(infos);
    return kExitOk;
  }
  QJsonArray controls;
  for (const ControlInfo& info : infos) controls.append(ControlJson(info));
  PrintJson(QJsonObject{{"Controls", controls}});
  return kExitOk;
}

}  // namespace

void AddControlsCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "controls",
      "Every control that --set accepts: name, kind, range or items, and whether it is shown and "
      "enabled for the chip");
  auto request = std::make_shared<ControlsRequest>();
  command->add_option("--chip", request->Chip, "As the window has them after taking this chip");
  command->add_flag("--json", request->Json, "{\"Controls\": [...]} on stdout instead of a table");
  command->callback([request, &exitCode] { exitCode = RunControls(*request); });
}

}  // namespace quorlin::cli
