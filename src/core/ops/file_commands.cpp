/*
 * Turns the load and save commands into a file dialog, a call to the step for the chosen path
 * (LoadObjectFileAt or a function from ops/image_file_commands.h) and a message box for the
 * outcome. The save commands share AskSavePath, and FormatOf turns the filter the operator picked
 * into a format. Each step returns an error string: an empty string means success, which shows
 * nothing after a load and the saved-file box after a save. A non-empty string goes to
 * ShowRefusal, which puts it in an error box.
 */
#include "ops/file_commands.h"

#include <string>

#include "ops/image_file_commands.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// The save dialog's filter index that means binary; FormatOf turns every other index into TI-TXT.
constexpr int kBinaryFilter = 1;

FileDialogAnswer AskSavePath(Prompter& prompter) {
  FileDialogRequest request;
  request.DefaultExt = "*.bin";
  request.Filter = "All Binary Files(*.BIN)|*.BIN|MSP430 Text File(.Txt) |*.Txt";
  return prompter.SaveFile(request);
}

FileDialogAnswer AskLoadPath(Prompter& prompter) {
  FileDialogRequest request;
  request.Filter = kObjectFileFilter;
  return prompter.OpenFile(request);
}

ImageFileFormat FormatOf(const FileDialogAnswer& answer) {
  return answer.FilterIndex == kBinaryFilter ? ImageFileFormat::Binary : ImageFileFormat::TiTxt;
}

void ShowRefusal(Prompter& prompter, const std::string& error) {
  // An empty error means the step succeeded, so no box appears. LoadBslFile also returns empty for
  // an unknown extension, after only setting the label.
  if (!error.empty()) prompter.ShowBox(BoxKind::Error, error, BoxButtons::Ok);
}

// The box after a save, or the reason it failed.
void ReportSave(Prompter& prompter, const std::string& path, const std::string& error) {
  if (!error.empty()) {
    ShowRefusal(prompter, error);
    return;
  }
  prompter.ShowBox(BoxKind::Information, Format("File of %s has been saved!", path.c_str()), BoxButtons::Ok);
}

}  // namespace

ObjectFileLoad LoadObjectFile(Context& ctx) {
  FileDialogRequest request;
  request.Filter = kObjectFileFilter;
  // MSPM0 parts preselect filter index 1 and default to hex and S-record extensions; MSP430 parts
  // preselect index 0.
  if (ctx.state.IsMSPM0) {
    // The NONMAIN of the last file no longer counts once a new one is asked for, even if none comes.
    ctx.state.NonmainInFile = 0;
    request.DefaultExt = "*.Hex;*.S19;*.MOT";
    request.FilterIndex = 1;
  } else {
    request.DefaultExt = "*.a43;*.TXT;*,HEX";
    request.FilterIndex = 0;
  }
  const FileDialogAnswer answer = ctx.prompter.OpenFile(request);
  if (!answer.Accepted) return {};
  // The loader calls this for each bad line. Answering Abort returns false, which ends the
  // reading; Ok returns true and reading goes on.
  const BadLineAnswer askOnBadLine = [&ctx](uint32_t line, int code) {
    const std::string text = Format("Line %u Data Error : %d.", line, code);
    return ctx.prompter.ShowBox(BoxKind::Error, text, BoxButtons::OkAbort) != BoxAnswer::Abort;
  };
  ObjectFileLoad load = LoadObjectFileAt(ctx, answer.Path, askOnBadLine);
  // A refused extension gets the fixed invalid-format warning instead of load.Error. Cancelled and
  // Loaded show nothing here, and the caller uses the returned load.
  switch (load.Result) {
    case ObjectFileLoad::Outcome::RefusedExtension:
      ctx.prompter.ShowBox(BoxKind::Warning, PickText(ctx, TextId::InvalidFileFormat), BoxButtons::Ok);
      break;
    case ObjectFileLoad::Outcome::Unreadable:
    case ObjectFileLoad::Outcome::NoData:
    case ObjectFileLoad::Outcome::Refused:
      ShowRefusal(ctx.prompter, load.Error);
      break;
    case ObjectFileLoad::Outcome::Cancelled:
    case ObjectFileLoad::Outcome::Loaded:
      break;
  }
  return load;
}

void SpdBtnSaveClick(Context& ctx) {
  const FileDialogAnswer answer = AskSavePath(ctx.prompter);
  if (!answer.Accepted) return;
  // The format comes from the filter index the operator picked, not from the extension typed in
  // the path.
  ReportSave(ctx.prompter, answer.Path, SaveMainImageFile(ctx, answer.Path, FormatOf(answer)));
}

void MenuItmSavBSLClick(Context& ctx) {
  const FileDialogAnswer answer = AskSavePath(ctx.prompter);
  if (!answer.Accepted) return;
  ReportSave(ctx.prompter, answer.Path, SaveBslFile(ctx, answer.Path, FormatOf(answer)));
}

void LoadBSLDatafromFile1Click(Context& ctx) {
  const FileDialogAnswer answer = AskLoadPath(ctx.prompter);
  if (answer.Accepted) ShowRefusal(ctx.prompter, LoadBslFile(ctx, answer.Path));
}

void SaveNONMAINData1Click(Context& ctx) {
  const FileDialogAnswer answer = AskSavePath(ctx.prompter);
  if (!answer.Accepted) return;
  // NONMAIN is saved as binary whatever filter was chosen, since SaveNonmainFile takes no format.
  ReportSave(ctx.prompter, answer.Path, SaveNonmainFile(ctx, answer.Path));
}

void LoadNONMAINData1Click(Context& ctx) {
  const FileDialogAnswer answer = AskLoadPath(ctx.prompter);
  if (answer.Accepted) ShowRefusal(ctx.prompter, LoadNonmainFile(ctx, answer.Path));
}

}  // namespace quorlin
