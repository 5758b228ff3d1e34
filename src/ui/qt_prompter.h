#pragma once
// Boxes and file dialogs as Qt dialogs, modal over the main window.

#include <QWidget>

#include "seams/prompter.h"

namespace quorlin::ui {

class QtPrompter : public Prompter {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  BoxAnswer ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) override;
  FileDialogAnswer OpenFile(const FileDialogRequest& request) override;
  FileDialogAnswer SaveFile(const FileDialogRequest& request) override;
  ChipDialogAnswer ChooseChip(const ChipDialogRequest& request) override;
  std::optional<std::string> EnterText(const TextEntryRequest& request) override;
  ReadAddressAnswer AskReadAddress(const ReadAddressRequest& request) override;

 private:
  QWidget* parent_ = nullptr;
};

// "Text|*.a;*.b|Other|*.c" pairs as Qt name filters.
QStringList ToQtFilters(const std::string& filter);

}  // namespace quorlin::ui
