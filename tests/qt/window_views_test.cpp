#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "window_fixture.h"

namespace quorlin::ui {
namespace {

// The window after its start-up.
struct ViewWindow : TestWindow<> {
  ViewWindow() { EXPECT_TRUE(WaitForStartup()); }
  QString Cell(ChipPage page, int row, int column) const {
    return window->Grid(page)->model()->index(row, column).data().toString();
  }
};

TEST(WindowViews, StartupStateAndPagesThatStayWhereTheOperatorPutsThem) {
  ViewWindow w;
  QTabWidget* pages = w.window->Pages();
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_TRUE(pages->isTabVisible(1) && pages->isTabVisible(2));
  EXPECT_FALSE(pages->isTabVisible(3));  // BSL Flash
  EXPECT_FALSE(w.MenuAction("Blew &Fuse-吹熔丝")->isVisible());
  EXPECT_TRUE(w.MenuAction("Read BSL Memory-读BSL")->isVisible());
  EXPECT_EQ(w.MenuAction("&Programming-编程")->shortcut(), QKeySequence(Qt::Key_F9));

  pages->setCurrentIndex(1);  // the operator clicks "Main Flash"
  QTest::qWait(200);          // several timer ticks and renders
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(w.ctx->controls.ActiveChipPage, ChipPage::MainMemory);

  // Menu items follow the record: an MSPM0 hides the BSL and fuse items and
  // renames the information page.
  w.ChooseChip("MSPM0G3507xx");
  EXPECT_FALSE(w.MenuAction("Read BSL Memory-读BSL")->isVisible());
  EXPECT_FALSE(w.MenuAction("&Check Fuse-检查熔丝")->isVisible());
  EXPECT_EQ(pages->tabText(2), "NONMAIN");
  w.ChooseChip("MSP430F5529");
  EXPECT_TRUE(w.MenuAction("Read BSL Memory-读BSL")->isVisible());
  EXPECT_EQ(pages->tabText(2), "Info Flash");
}

TEST(WindowViews, LoadedFileShowsInTheGridsAndAnEditChangesTheChecksum) {
  ViewWindow w;
  w.ChooseChip("MSP430F149x");  // main 0x1100 to 0xFFFF, information 0x1000 to 0x10FF
  w.LoadFile("app.txt", "@C000\r\n41 42 43\r\n@1000\r\n11 22\r\nq\r\n");
  ASSERT_EQ(w.ctx->state.ImageLoaded, 1);
  QTableView* main = w.window->Grid(ChipPage::MainMemory);
  EXPECT_EQ(main->model()->rowCount(), (0xFFFF - 0x1100 + 1) / 16);
  EXPECT_EQ(main->model()->headerData(1, Qt::Horizontal).toString(), "  0");
  const int row = (0xC000 - 0x1100) / 16;
  EXPECT_EQ(w.Cell(ChipPage::MainMemory, row, 0), "0x00C000");
  EXPECT_EQ(w.Cell(ChipPage::MainMemory, row, 1), "41");
  EXPECT_TRUE(w.Cell(ChipPage::MainMemory, row, 17).startsWith("ABC."));
  EXPECT_EQ(w.Cell(ChipPage::InfoFlash, 0, 2), "22");

  // The operator selects byte 0x1001 in the information view and fills it with 0x00.
  w.SelectInfoCell(0, 2);
  const uint16_t before = w.ctx->state.InfoAcc16;
  const size_t lines = w.ctx->panel.Lines().size();
  QAction* fill = w.PopupAction("Fill In 0x00");
  ASSERT_NE(fill, nullptr);
  fill->trigger();
  EXPECT_EQ(w.ctx->images.MainImage[0x1001], 0x00);
  EXPECT_EQ(w.Cell(ChipPage::InfoFlash, 0, 2), "00");
  EXPECT_EQ(w.ctx->state.InfoAcc16, before - 0x22);
  EXPECT_GT(w.ctx->panel.Lines().size(), lines);
  EXPECT_EQ(w.window->Pages()->currentIndex(), 2);
}

// The demo's sample files load without a complaint: the MSPM0 sample carries
// its NONMAIN configuration with CRC fields that match their blocks.
TEST(WindowViews, DemoSamplesLoadWithoutNonmainCrcCorrections) {
  ViewWindow w;
  ASSERT_EQ(QProcess::execute(QUORLIN_PYTHON, {QUORLIN_DEMO_FILES, w.dir.path()}), 0);
  const size_t boxesBefore = w.prompter.Boxes().size();
  struct Sample {
    const char* chip;
    const char* file;
  };
  for (const Sample& sample :
       {Sample{"MSP430F5529", "demo_msp430f5529.hex"}, Sample{"MSPM0G3507xx", "demo_mspm0g3507.hex"}}) {
    SCOPED_TRACE(sample.file);
    w.ChooseChip(sample.chip);
    LoadThroughDialog(*w.window, w.prompter, w.dir.filePath(sample.file).toStdString());
    EXPECT_EQ(w.ctx->state.ImageLoaded, 1);
  }
  EXPECT_EQ(w.ctx->state.NonmainInFile, 1);
  // (The demo folder's flash driver file is not made here: its box may show.)
  for (size_t i = boxesBefore; i < w.prompter.Boxes().size(); ++i)
    EXPECT_EQ(w.prompter.Boxes()[i].Text.find("CRC Data Error"), std::string::npos)
        << w.prompter.Boxes()[i].Text;
  const auto& lines = w.ctx->panel.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "> NONMAIN BSL Configuration CRC32 = 0x89FB23E4"),
            lines.end());
}

TEST(WindowViews, NonmainPageShowsTheBootConfigurationAsItWillBeSent) {
  ViewWindow w;
  auto* fields = w.window->findChild<QLabel*>("NonmainFields");
  ASSERT_NE(fields, nullptr);
  w.ChooseChip("MSP430F5529");
  QTest::qWait(100);
  EXPECT_TRUE(fields->isHidden());
  w.ChooseChip("MSPM0G3507xx");
  ASSERT_TRUE(w.WaitFor([&] { return fields->text().contains("调试访问: 允许"); })) << fields->text().toStdString();
  EXPECT_FALSE(fields->isHidden());
  EXPECT_TRUE(fields->text().contains("布局: G"));
  EXPECT_TRUE(fields->text().contains("可恢复: 是"));

  // "Diable SWD" changes what the next operation sends at once: debug access
  // off, factory reset still there, so a way back remains.
  QCheckBox* fuse = nullptr;
  for (QCheckBox* box : w.window->findChildren<QCheckBox*>())
    if (box->text() == "Diable SWD") fuse = box;
  ASSERT_NE(fuse, nullptr);
  fuse->click();
  ASSERT_TRUE(w.WaitFor([&] { return fields->text().contains("调试访问: 禁止"); })) << fields->text().toStdString();
  EXPECT_TRUE(fields->text().contains("恢复出厂设置: 允许"));
  EXPECT_TRUE(fields->text().contains("可恢复: 是"));
}

}  // namespace
}  // namespace quorlin::ui
