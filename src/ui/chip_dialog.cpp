#include "chip_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "chips/chip_tables.h"

namespace quorlin::ui {

namespace {
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

ChipDialog::ChipDialog(const ChipDialogRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  setWindowTitle("MSP430xx Chip Selection Dialog");
  seriesList_ = new QListWidget;
  chipList_ = new QListWidget;
  selectedChip_ = new QLineEdit;
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Chip Series Select:   "), 0, 0);
  layout->addWidget(new QLabel("Chip Type Select:   "), 0, 1);
  layout->addWidget(seriesList_, 1, 0);
  layout->addWidget(chipList_, 1, 1);
  layout->addWidget(new QLabel("Chip Selected: "), 2, 0);
  layout->addWidget(selectedChip_, 2, 1);
  layout->addWidget(buttons, 3, 0, 1, 2);

  for (const ChipSeries& series : request_.Series) seriesList_->addItem(Q(series.Label));
  connect(seriesList_, &QListWidget::currentRowChanged, this, [this](int row) { ShowSeries(row); });
  connect(chipList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) selectedChip_->setText(chipList_->item(row)->text());
  });
  connect(chipList_, &QListWidget::itemDoubleClicked, this, [this] { Take(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Take();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The dialog always opens on the first series and its first chip.
  seriesList_->setCurrentRow(0);
}

void ChipDialog::ShowSeries(int series) {
  chipList_->clear();
  if (series < 0 || series >= static_cast<int>(request_.Series.size())) return;
  for (std::string_view chip : request_.Series[static_cast<size_t>(series)].Chips)
    chipList_->addItem(Q(chip));
  chipList_->setCurrentRow(0);
}

void ChipDialog::Take() {
  if (seriesList_->currentRow() < 0 || chipList_->currentRow() < 0) return;
  answer_.Taken = true;
  answer_.SeriesIndex = seriesList_->currentRow();
  answer_.ChipIndex = chipList_->currentRow();
  answer_.ChipName = selectedChip_->text().toStdString();
}

}  // namespace quorlin::ui
