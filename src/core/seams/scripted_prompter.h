#pragma once
// A prompter that answers from a list and records what it was shown: every
// box up to kKeptBoxes, and the count of all. When its list of answers runs
// out, boxes answer OK and file dialogs cancel.

#include <deque>
#include <string>
#include <vector>

#include "seams/prompter.h"

namespace quorlin {

struct ShownBox {
  BoxKind Kind;
  std::string Text;
  BoxButtons Buttons;
};

class ScriptedPrompter : public Prompter {
 public:
  // A file of millions of bad lines shows millions of boxes; memory stays bounded.
  static constexpr size_t kKeptBoxes = 1000;

  void QueueBoxAnswer(BoxAnswer answer) { boxAnswers_.push_back(answer); }
  void QueueFileAnswer(FileDialogAnswer answer) { fileAnswers_.push_back(std::move(answer)); }
  void QueueChipAnswer(ChipDialogAnswer answer) { chipAnswers_.push_back(std::move(answer)); }
  // The next text dialog's answer: the text for OK, nullopt for Cancel.
  void QueueTextAnswer(std::optional<std::string> answer) { textAnswers_.push_back(std::move(answer)); }
  void QueueReadAddressAnswer(ReadAddressAnswer answer) { readAddressAnswers_.push_back(std::move(answer)); }
  // Answer every OK/Abort box with this when no queued answer is left (a Yes/No box takes No).
  void SetDefaultBoxAnswer(BoxAnswer answer) { defaultBoxAnswer_ = answer; }

  BoxAnswer ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) override;
  FileDialogAnswer OpenFile(const FileDialogRequest& request) override;
  FileDialogAnswer SaveFile(const FileDialogRequest& request) override;
  // The next queued answer; cancelled (nothing taken) when none is left.
  ChipDialogAnswer ChooseChip(const ChipDialogRequest& request) override;
  // The next queued answer; Cancel when none is left.
  std::optional<std::string> EnterText(const TextEntryRequest& request) override;
  // The next queued answer; closed without OK when none is left.
  ReadAddressAnswer AskReadAddress(const ReadAddressRequest& request) override;

  // The first kKeptBoxes boxes shown.
  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  // Every box shown, kept or not.
  size_t BoxesShown() const { return boxesShown_; }
  const std::vector<FileDialogRequest>& FileDialogs() const { return fileDialogs_; }
  int ChipDialogsShown() const { return chipDialogsShown_; }
  const std::vector<TextEntryRequest>& TextDialogs() const { return textDialogs_; }
  const std::vector<ReadAddressRequest>& ReadAddressDialogs() const { return readAddressDialogs_; }

 private:
  FileDialogAnswer NextFileAnswer(const FileDialogRequest& request);

  std::deque<BoxAnswer> boxAnswers_;
  std::deque<FileDialogAnswer> fileAnswers_;
  BoxAnswer defaultBoxAnswer_ = BoxAnswer::Ok;
  std::vector<ShownBox> boxes_;
  size_t boxesShown_ = 0;
  std::vector<FileDialogRequest> fileDialogs_;
  std::deque<ChipDialogAnswer> chipAnswers_;
  int chipDialogsShown_ = 0;
  std::deque<std::optional<std::string>> textAnswers_;
  std::vector<TextEntryRequest> textDialogs_;
  std::deque<ReadAddressAnswer> readAddressAnswers_;
  std::vector<ReadAddressRequest> readAddressDialogs_;
};

}  // namespace quorlin
