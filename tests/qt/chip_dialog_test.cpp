#include <gtest/gtest.h>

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

DialogParts Parts(ChipDialog& dialog) {
  const auto lists = dialog.findChildren<QListWidget*>();
  return {lists.at(0), lists.at(1), dialog.findChild<QLineEdit*>(), dialog.findChild<QDialogButtonBox*>()};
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
  emit p.chips->itemDoubleClicked(p.chips->item(1));
  p.buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_TRUE(dialog.Answer().Taken);
  EXPECT_EQ(dialog.Answer().ChipIndex, 1);
  ChipDialog untouched({ChipSeriesTable()}, nullptr);
  Parts(untouched).buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_FALSE(untouched.Answer().Taken);
}

}  // namespace
}  // namespace quorlin::ui
