/*
 * Answers each dialog from its own queue, in the order the answers were queued, and records what
 * it was asked. Boxes with only an OK button are answered OK without taking a queued answer. Open
 * and save dialogs share one queue of file answers.
 */
#include "seams/scripted_prompter.h"

namespace quorlin {

BoxAnswer ScriptedPrompter::ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) {
  ++boxesShown_;
  // Every box is counted, but only the first kKeptBoxes are kept.
  if (boxes_.size() < kKeptBoxes) boxes_.push_back({kind, text, buttons});
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  // With no queued answer left, a Yes/No box takes No and an OK/Abort box takes the default
  // answer.
  if (boxAnswers_.empty()) return buttons == BoxButtons::YesNo ? BoxAnswer::No : defaultBoxAnswer_;
  BoxAnswer answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  return answer;
}

FileDialogAnswer ScriptedPrompter::NextFileAnswer(const FileDialogRequest& request) {
  // The request is recorded even when no answer is left, and the empty answer means the dialog was
  // cancelled.
  fileDialogs_.push_back(request);
  if (fileAnswers_.empty()) return {};
  FileDialogAnswer answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

FileDialogAnswer ScriptedPrompter::OpenFile(const FileDialogRequest& request) {
  return NextFileAnswer(request);
}
FileDialogAnswer ScriptedPrompter::SaveFile(const FileDialogRequest& request) {
  return NextFileAnswer(request);
}

// Only the count of chip dialogs is kept, not the request.
ChipDialogAnswer ScriptedPrompter::ChooseChip(const ChipDialogRequest&) {
  ++chipDialogsShown_;
  if (chipAnswers_.empty()) return {};
  ChipDialogAnswer answer = std::move(chipAnswers_.front());
  chipAnswers_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPrompter::EnterText(const TextEntryRequest& request) {
  textDialogs_.push_back(request);
  if (textAnswers_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(textAnswers_.front());
  textAnswers_.pop_front();
  return answer;
}

ReadAddressAnswer ScriptedPrompter::AskReadAddress(const ReadAddressRequest& request) {
  readAddressDialogs_.push_back(request);
  if (readAddressAnswers_.empty()) return {};
  ReadAddressAnswer answer = std::move(readAddressAnswers_.front());
  readAddressAnswers_.pop_front();
  return answer;
}

}  // namespace quorlin
