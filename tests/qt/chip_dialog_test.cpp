/*
 * Tests for ChipDialog that drive its real widgets, the way an operator would. A helper looks up
 * the series list, chip list, name field and button box. Each test then sets rows, types text or
 * clicks, and reads what the dialog returns through Answer(). The cases cover opening on the first
 * chip, OK taking the typed name, a double-click choice surviving Cancel, and a keyboard flow
 * where the filter hides rows, Down walks the visible chips and Return accepts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "chip_dialog.h"
#include "chips/chip_tables.h"

namespace quorlin::ui {
namespace {

struct DialogParts {
  QListWidget* series;
  QListWidget* chips;
  QLineEdit* name;
  QDialogButtonBox* buttons;
};

// Treats the first QListWidget found as the series list and the second as the chip list, so both
// tests depend on that order.
DialogParts Parts(ChipDialog& dialog) {
  const auto lists = dialog.findChildren<QListWidget*>();
  // The name field is found by its object name, so the name given to it must match "SelectedChip".
  return {lists.at(0), lists.at(1), dialog.findChild<QLineEdit*>("SelectedChip"), dialog.findChild<QDialogButtonBox*>()};
}

TEST(ChipDialog, OpensOnTheFirstChipAndOkTakesTheNameField) {
  ChipDialog dialog({ChipSeriesTable()}, nullptr);
  DialogParts p = Parts(dialog);
  EXPECT_EQ(p.series->count(), kChipSeriesCount);
  EXPECT_EQ(p.series->currentRow(), 0);
  EXPECT_EQ(p.chips->currentRow(), 0);
  EXPECT_EQ(p.name->text().toStdString(), std::string(ChipSeriesTable()[0].Chips[0]));
  p.series->setCurrentRow(2);
  p.chips->setCurrentRow(1);
  // Text is typed after the rows are chosen, and OK reports it as ChipName in place of the
  // selected chip's name.
  p.name->setText("TYPED");
  p.buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.Answer().Taken);
  EXPECT_EQ(dialog.Answer().SeriesIndex, 2);
  EXPECT_EQ(dialog.Answer().ChipIndex, 1);
  EXPECT_EQ(dialog.Answer().ChipName, "TYPED");
}

TEST(ChipDialog, CancelKeepsAChipTakenByDoubleClick) {
  ChipDialog dialog({ChipSeriesTable()}, nullptr);
  DialogParts p = Parts(dialog);
  p.chips->setCurrentRow(1);
  // Emitting the signal directly stands in for a mouse double-click without needing the item's
  // position on screen.
  emit p.chips->itemDoubleClicked(p.chips->item(1));
  p.buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_TRUE(dialog.Answer().Taken);
  EXPECT_EQ(dialog.Answer().ChipIndex, 1);
  // A second dialog that only sees Cancel shows that Taken comes from the double-click and not
  // from Cancel.
  ChipDialog untouched({ChipSeriesTable()}, nullptr);
  Parts(untouched).buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_FALSE(untouched.Answer().Taken);
}

// Keyboard first: the dialog opens on the chip chosen now with the focus in
// its filter; typing narrows the lists, an arrow walks the chips, Enter takes one.
TEST(ChipDialog, OpensOnTheCurrentChipAndTheFilterNarrowsTheListsAsOneTypes) {
  const auto current = FindChip("MSP430F5529");
  ASSERT_TRUE(current);
  ChipDialog dialog({ChipSeriesTable(), "MSP430F5529"}, nullptr);
  dialog.show();
  // Key clicks and the focus check only reach the filter once the dialog is shown and active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  DialogParts p = Parts(dialog);
  EXPECT_EQ(p.series->currentRow(), current->Series);
  EXPECT_EQ(p.chips->currentRow(), current->Chip);
  EXPECT_EQ(p.name->text(), "MSP430F5529");
  auto* filter = dialog.findChild<QLineEdit*>("ChipFilter");
  ASSERT_EQ(QApplication::focusWidget(), filter);

  QTest::keyClicks(filter, "g350");
  int shownSeries = 0;
  for (int row = 0; row < p.series->count(); ++row) shownSeries += p.series->item(row)->isHidden() ? 0 : 1;
  EXPECT_GE(shownSeries, 1);
  // The filter must hide some series but keep at least one.
  EXPECT_LT(shownSeries, kChipSeriesCount);
  std::vector<QString> shown;
  for (int row = 0; row < p.chips->count(); ++row)
    if (!p.chips->item(row)->isHidden()) shown.push_back(p.chips->item(row)->text());
  ASSERT_GE(shown.size(), 2u);
  for (const QString& chip : shown) EXPECT_TRUE(chip.contains("G350", Qt::CaseInsensitive)) << chip.toStdString();
  EXPECT_EQ(p.name->text(), shown[0]);
  // Down is sent to the filter, not to the list, yet it moves the chip selection and the name
  // field.
  QTest::keyClick(filter, Qt::Key_Down);
  EXPECT_EQ(p.name->text(), shown[1]);
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.Answer().Taken);
  EXPECT_EQ(dialog.Answer().ChipName, shown[1].toStdString());
  // The indices in the answer must agree with a fresh lookup of the taken name.
  const auto taken = FindChip(dialog.Answer().ChipName);
  ASSERT_TRUE(taken);
  EXPECT_EQ(dialog.Answer().SeriesIndex, taken->Series);
  EXPECT_EQ(dialog.Answer().ChipIndex, taken->Chip);
}

}  // namespace
}  // namespace quorlin::ui
