#pragma once
// The operator's side of every box and dialog. The window answers with Qt
// dialogs; tests and the headless tool answer from a script.

#include <optional>
#include <span>
#include <string>

namespace quorlin {

// The chip table's series record; the chip dialog that lists them knows it whole.
struct ChipSeries;

enum class BoxKind { Information, Warning, Error };
// YesNo boxes take No unless the operator chooses Yes.
enum class BoxButtons { Ok, OkAbort, YesNo };
enum class BoxAnswer { Ok, Abort, Yes, No };

struct FileDialogRequest {
  std::string Title;
  std::string Filter;  // "Description|*.ext;*.ext2|..." pairs
  std::string DefaultExt;
  int FilterIndex = 1;  // 1-based, as the dialog counts
  std::string InitialDir;
  std::string FileName;
  // A save dialog asks before it names an existing file; false where the file
  // is appended to or replaced by a choice made elsewhere.
  bool ConfirmReplace = true;
};

struct FileDialogAnswer {
  bool Accepted = false;
  std::string Path;
  int FilterIndex = 1;
};

// The chip dialog lists these series and opens on series 0, chip 0.
struct ChipDialogRequest {
  std::span<const ChipSeries> Series;
  std::string Current;  // the chip chosen now, which the dialog opens on; empty: the first
};

// What the operator took in the chip dialog. Taken is set by OK, and also by a
// double click on a chip when the dialog is then cancelled; the last chip
// taken counts. ChipName is the text of the dialog's name field, which the
// operator may have typed over.
struct ChipDialogAnswer {
  bool Taken = false;
  int SeriesIndex = 0;
  int ChipIndex = 0;
  std::string ChipName;
};

// A small modal text dialog: a caption, a label over one edit that holds at
// most MaxLength characters, OK and Cancel.
struct TextEntryRequest {
  std::string Caption;
  std::string Label;
  std::string Text;  // shown in the edit when the dialog opens
  int MaxLength = 0;
};

// The read-address dialog "Specify Read Address": the address text and the
// length (16 to MaxLength in steps of 16) it opens with.
struct ReadAddressRequest {
  std::string AddressText;
  int Length = 16;
  int MaxLength = 1024;
};

// Accepted is set only by OK; the other fields are then what the dialog held.
struct ReadAddressAnswer {
  bool Accepted = false;
  std::string AddressText;
  int Length = 0;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual BoxAnswer ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) = 0;
  virtual FileDialogAnswer OpenFile(const FileDialogRequest& request) = 0;
  virtual FileDialogAnswer SaveFile(const FileDialogRequest& request) = 0;
  virtual ChipDialogAnswer ChooseChip(const ChipDialogRequest& request) = 0;
  // The entered text on OK; nothing on Cancel.
  virtual std::optional<std::string> EnterText(const TextEntryRequest& request) = 0;
  virtual ReadAddressAnswer AskReadAddress(const ReadAddressRequest& request) = 0;
};

}  // namespace quorlin
