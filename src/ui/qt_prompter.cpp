/*
 * Implements the core's prompter as modal Qt dialogs over the widget given to SetParent: message
 * boxes, open and save file dialogs, a chip chooser, a one-line text entry and a read-address
 * form. Each call builds its dialog on the stack, runs it with exec and maps the outcome to the
 * core's answer types, so no dialog outlives its call. ShowBox is the only call here that consults
 * the unattended flag and the before-box hook. The two file dialogs share lastFolder_, which each
 * accepted choice moves to the chosen file's folder.
 */
#include "qt_prompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>

#include "chip_dialog.h"

namespace quorlin::ui {

// Reads the pipe-separated list two parts at a time, a caption and then its patterns, and turns
// the semicolons into the spaces Qt separates patterns with. Example: "Hex|*.hex;*.h86|All|*.*"
// gives "Hex (*.hex *.h86)" and "All (*.*)". The condition i + 1 < size drops a trailing caption
// that has no patterns.
QStringList ToQtFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  return filters;
}

BoxAnswer QtPrompter::ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) {
  if (unattended_) {
    std::fprintf(stderr, "quorlin: %s\n", text.c_str());
    // A plain Ok box has nothing to decline, so it answers Ok.
    return buttons == BoxButtons::YesNo ? BoxAnswer::No
                                        : (buttons == BoxButtons::OkAbort ? BoxAnswer::Abort : BoxAnswer::Ok);
  }
  // The hook runs only when a box will actually show.
  if (beforeBox_) beforeBox_();
  const QString title = QApplication::applicationDisplayName();
  // A YesNo box is always a warning, whatever kind was asked for, and needs its own QMessageBox so
  // that both the default and the escape button can be set.
  if (buttons == BoxButtons::YesNo) {
    // A question whose Yes cannot be undone: Enter or Escape answers No.
    QMessageBox box(QMessageBox::Warning, title, QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
  }
  // Other boxes offer Ok alone or Ok with Abort; the kind only picks which static QMessageBox
  // call, and so which icon, is used.
  const QMessageBox::StandardButtons choice =
      buttons == BoxButtons::Ok ? QMessageBox::Ok : (QMessageBox::Ok | QMessageBox::Abort);
  const QString body = QString::fromStdString(text);
  QMessageBox::StandardButton answer = QMessageBox::Ok;
  switch (kind) {
    case BoxKind::Information:
      answer = QMessageBox::information(parent_, title, body, choice);
      break;
    case BoxKind::Warning:
      answer = QMessageBox::warning(parent_, title, body, choice);
      break;
    case BoxKind::Error:
      answer = QMessageBox::critical(parent_, title, body, choice);
      break;
  }
  // Every answer but Abort counts as Ok.
  return answer == QMessageBox::Abort ? BoxAnswer::Abort : BoxAnswer::Ok;
}

// Takes the text before the first semicolon and strips a leading "*.". It keeps the result only
// when it is letters, digits and underscores. "*.hex;*.bin" gives "hex"; "*.*" leaves "*", which
// fails the match and gives an empty suffix.
QString DefaultSuffix(const std::string& extensions) {
  QString first = QString::fromStdString(extensions).section(';', 0, 0).trimmed();
  if (first.startsWith("*.")) first = first.mid(2);
  static const QRegularExpression plain("^[A-Za-z0-9_]+$");
  return plain.match(first).hasMatch() ? first : QString();
}

FileDialogAnswer QtPrompter::RunFileDialog(const FileDialogRequest& request, int acceptMode) {
  // The accept mode comes in as an int and is cast back. Open asks for a file that exists; save
  // takes any name.
  const auto mode = static_cast<QFileDialog::AcceptMode>(acceptMode);
  // Without a folder of its own the dialog opens where the operator last was.
  const QString folder = request.InitialDir.empty() ? lastFolder_ : QString::fromStdString(request.InitialDir);
  QFileDialog dialog(parent_, QString::fromStdString(request.Title), folder);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList filters = ToQtFilters(request.Filter);
  dialog.setNameFilters(filters);
  // FilterIndex counts from 1, as the answer's does. An index outside 1..count leaves the dialog's
  // own choice of filter.
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  dialog.setDefaultSuffix(DefaultSuffix(request.DefaultExt));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmReplace);
  if (!request.FileName.empty()) dialog.selectFile(QString::fromStdString(request.FileName));
  FileDialogAnswer answer;
  // A cancelled dialog, or one accepted with no file, returns the answer as default-constructed.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
  answer.Accepted = true;
  answer.Path = dialog.selectedFiles().front().toStdString();
  // Only an accepted choice moves lastFolder_, so the next dialog without an InitialDir opens in
  // that folder.
  lastFolder_ = QFileInfo(dialog.selectedFiles().front()).absolutePath();
  // indexOf gives -1 for a filter that is not in the list, which becomes 0; otherwise the result
  // is the filter's 1-based position.
  answer.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return answer;
}

FileDialogAnswer QtPrompter::OpenFile(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptOpen);
}

FileDialogAnswer QtPrompter::SaveFile(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptSave);
}

ChipDialogAnswer QtPrompter::ChooseChip(const ChipDialogRequest& request) {
  ChipDialog dialog(request, parent_);
  // The answer is read whatever exec returned, so ChipDialog decides what a cancelled choice
  // holds.
  dialog.exec();
  return dialog.Answer();
}

std::optional<std::string> QtPrompter::EnterText(const TextEntryRequest& request) {
  QDialog dialog(parent_);
  dialog.setWindowTitle(QString::fromStdString(request.Caption));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QString::fromStdString(request.Label)));
  auto* edit = new QLineEdit(QString::fromStdString(request.Text));
  edit->setObjectName("TextEntryEdit");
  // A MaxLength of zero or less leaves the field at Qt's default limit.
  if (request.MaxLength > 0) edit->setMaxLength(request.MaxLength);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Cancel or closing the dialog gives nullopt, which is kept apart from an accepted empty text.
  // The edit is read before the stack dialog, and the widgets it owns, are destroyed.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->text().toStdString();
}

ReadAddressAnswer QtPrompter::AskReadAddress(const ReadAddressRequest& request) {
  QDialog dialog(parent_);
  dialog.setWindowTitle("Specify Read Address");
  auto* layout = new QFormLayout(&dialog);
  auto* address = new QLineEdit(QString::fromStdString(request.AddressText), &dialog);
  address->setObjectName("EditAddr");
  auto* length = new QSpinBox(&dialog);
  length->setObjectName("SpinEditRD");
  // The length runs from 16 to MaxLength in steps of 16, and QSpinBox clamps a request Length that
  // falls outside that range.
  length->setRange(16, request.MaxLength);
  length->setSingleStep(16);
  length->setValue(request.Length);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("BitBtnOK");
  layout->addRow(QCoreApplication::translate("QtPrompter", "设置需要读取的首地址：  "), address);
  layout->addRow(QCoreApplication::translate("QtPrompter", "设置需要读取的数据长度：  "), length);
  layout->addRow(ok);
  // Only OK is connected, so accepting goes through that button; the dialog's other ways out
  // reject it.
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  ReadAddressAnswer answer;
  if (dialog.exec() != QDialog::Accepted) return answer;
  answer.Accepted = true;
  answer.AddressText = address->text().toStdString();
  answer.Length = length->value();
  return answer;
}

}  // namespace quorlin::ui
