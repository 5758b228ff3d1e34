/*
 * Lets the user pick a chip from the series given in the request. The left list holds the series
 * and the right list the chips of the current series, while the filter field hides rows that do
 * not match as text is typed. Choosing a series refills the chip list, choosing a chip copies its
 * name into the selected field, and OK or a double-click records the series row, chip row and name
 * in the answer. Arrow and page keys pressed in the filter field move the chip list.
 */
#include "chip_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <optional>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "chips/chip_tables.h"

namespace quorlin::ui {

namespace {
// The length is passed explicitly, so a view into a longer string converts only its own bytes.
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
  selectedChip_->setObjectName("SelectedChip");
  filter_ = new QLineEdit;
  filter_->setObjectName("ChipFilter");
  filter_->setPlaceholderText("MSP430F5529, G3507 ...");
  // The filter field is watched so that eventFilter can forward navigation keys to the chip list.
  filter_->installEventFilter(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(tr("Filter-筛选: ")), 0, 0);
  layout->addWidget(filter_, 0, 1);
  layout->addWidget(new QLabel("Chip Series Select:   "), 1, 0);
  layout->addWidget(new QLabel("Chip Type Select:   "), 1, 1);
  layout->addWidget(seriesList_, 2, 0);
  layout->addWidget(chipList_, 2, 1);
  layout->addWidget(new QLabel("Chip Selected: "), 3, 0);
  layout->addWidget(selectedChip_, 3, 1);
  layout->addWidget(buttons, 4, 0, 1, 2);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);

  for (const ChipSeries& series : request_.Series) seriesList_->addItem(Q(series.Label));
  connect(seriesList_, &QListWidget::currentRowChanged, this, [this](int row) { ShowSeries(row); });
  connect(chipList_, &QListWidget::currentRowChanged, this, [this](int row) {
    // A row of -1, which occurs when the list is cleared or nothing matches, keeps the previous
    // name.
    if (row >= 0) selectedChip_->setText(chipList_->item(row)->text());
  });
  // A double-click records the choice but leaves the dialog open.
  connect(chipList_, &QListWidget::itemDoubleClicked, this, [this] { Take(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Take();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(filter_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
  // The dialog opens on the chip chosen now, else on the first series and its first chip.
  const std::optional<ChipPosition> current =
      request_.Current.empty() ? std::nullopt : FindChip(request_.Current);
  // The series row is set first so that the chip list is filled before the chip row is chosen.
  seriesList_->setCurrentRow(current ? current->Series : 0);
  if (current) chipList_->setCurrentRow(current->Chip);
  filter_->setFocus();
}

bool ChipDialog::Matches(std::string_view chip) const {
  // The filter is trimmed and matched as a case-insensitive substring, so an empty or blank filter
  // matches every chip.
  return Q(chip).contains(filter_->text().trimmed(), Qt::CaseInsensitive);
}

void ChipDialog::ShowSeries(int series) {
  chipList_->clear();
  if (series < 0 || series >= static_cast<int>(request_.Series.size())) return;
  int first = -1;
  for (std::string_view chip : request_.Series[static_cast<size_t>(series)].Chips) {
    chipList_->addItem(Q(chip));
    const bool shown = Matches(chip);
    // Every chip gets a row and non-matching ones are only hidden, so a row number stays the
    // chip's index in its series.
    chipList_->item(chipList_->count() - 1)->setHidden(!shown);
    if (shown && first < 0) first = chipList_->count() - 1;
  }
  // The first visible chip becomes current, or none when nothing matches.
  chipList_->setCurrentRow(first);
}

void ChipDialog::ApplyFilter() {
  // A series stays listed while one of its chips matches; the chip rows keep
  // their positions, which the answer counts in.
  int first = -1;
  for (size_t s = 0; s < request_.Series.size(); ++s) {
    const auto& chips = request_.Series[s].Chips;
    const bool shown = std::any_of(chips.begin(), chips.end(), [this](std::string_view c) { return Matches(c); });
    seriesList_->item(static_cast<int>(s))->setHidden(!shown);
    if (shown && first < 0) first = static_cast<int>(s);
  }
  const int current = seriesList_->currentRow();
  if (current >= 0 && !seriesList_->item(current)->isHidden()) {
    ShowSeries(current);
  } else {
    // ShowSeries is called directly when nothing matches, because setting a row that is already
    // current may emit no change signal to clear the chip list.
    seriesList_->setCurrentRow(first);
    if (first < 0) ShowSeries(-1);
  }
}

bool ChipDialog::eventFilter(QObject* watched, QEvent* event) {
  // Type, arrow, Enter: the arrows walk the chip list from the filter field.
  if (watched == filter_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Other keys fall through so that typing still edits the filter; the navigation keys are
    // consumed once sent to the chip list.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
      QCoreApplication::sendEvent(chipList_, event);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ChipDialog::Take() {
  // Nothing is recorded unless both lists have a current row. The name comes from the editable
  // selected field, not from the list row.
  if (seriesList_->currentRow() < 0 || chipList_->currentRow() < 0) return;
  answer_.Taken = true;
  answer_.SeriesIndex = seriesList_->currentRow();
  answer_.ChipIndex = chipList_->currentRow();
  answer_.ChipName = selectedChip_->text().toStdString();
}

}  // namespace quorlin::ui
