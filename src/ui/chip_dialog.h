#pragma once
// The chip dialog: series list, chip list and the name field that OK takes.

#include <QDialog>

#include "seams/prompter.h"

class QLineEdit;
class QListWidget;

namespace quorlin::ui {

class ChipDialog : public QDialog {
  Q_OBJECT

 public:
  ChipDialog(const ChipDialogRequest& request, QWidget* parent);
  // What the operator took: by OK, or by a double click on a chip before a cancel.
  const ChipDialogAnswer& Answer() const { return answer_; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowSeries(int series);
  // Lists only the series and chips whose names contain the filter's text.
  void ApplyFilter();
  bool Matches(std::string_view chip) const;
  void Take();

  ChipDialogRequest request_;
  ChipDialogAnswer answer_;
  QListWidget* seriesList_ = nullptr;
  QListWidget* chipList_ = nullptr;
  QLineEdit* selectedChip_ = nullptr;
  QLineEdit* filter_ = nullptr;
};

}  // namespace quorlin::ui
