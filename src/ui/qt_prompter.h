#pragma once
// Boxes and file dialogs as Qt dialogs, modal over the main window.

#include <QWidget>
#include <functional>

#include "seams/prompter.h"

namespace quorlin::ui {

class QtPrompter : public Prompter {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  // The folder the first file dialog opens in; later ones open where the last one ended.
  void SetStartFolder(const QString& folder) { lastFolder_ = folder; }
  // Runs before a box shows: the window shows what the command did so far
  // (a loaded project) before the box that reports it.
  void SetBeforeBox(std::function<void()> beforeBox) { beforeBox_ = std::move(beforeBox); }
  // Unattended, a box shows nothing: its text goes to stderr and it takes the
  // answer that changes nothing (No, Abort).
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  BoxAnswer ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) override;
  FileDialogAnswer OpenFile(const FileDialogRequest& request) override;
  FileDialogAnswer SaveFile(const FileDialogRequest& request) override;
  ChipDialogAnswer ChooseChip(const ChipDialogRequest& request) override;
  std::optional<std::string> EnterText(const TextEntryRequest& request) override;
  ReadAddressAnswer AskReadAddress(const ReadAddressRequest& request) override;

 private:
  FileDialogAnswer RunFileDialog(const FileDialogRequest& request, int acceptMode);

  QWidget* parent_ = nullptr;
  QString lastFolder_;
  std::function<void()> beforeBox_;
  bool unattended_ = false;
};

// "Text|*.a;*.b|Other|*.c" pairs as Qt name filters.
QStringList ToQtFilters(const std::string& filter);
// The first extension of a "*.ext;*.ext2" list ("ext"), as the dialog adds it
// to a name typed without one; empty when the list names none.
QString DefaultSuffix(const std::string& extensions);

}  // namespace quorlin::ui
