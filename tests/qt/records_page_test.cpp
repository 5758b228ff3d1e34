// The "Production records" window on four quorlin-sim programmers: after the
// runs end it shows every chip's row and each slot's good and failed counts
// as bars, and its settings are kept with the window's.

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include "records_page.h"
#include "sim_window.h"

namespace quorlin::ui {
namespace {

std::vector<qreal> Bars(const QChartView& view, int set) {
  const auto* series = qobject_cast<QBarSeries*>(view.chart()->series().front());
  const QBarSet* bars = series->barSets().at(set);
  std::vector<qreal> values;
  for (int i = 0; i < bars->count(); ++i) values.push_back(bars->at(i));
  return values;
}

// The SQLite store's table of rows goes: writing or reading a row fails, the series still work.
void DropRowsTable(const std::string& database) {
  records::StoreLocation location;
  std::string error;
  ASSERT_TRUE(records::ParseStoreLocation(database, 3000, location, error)) << error;
  records::Connection connection;
  ASSERT_TRUE(connection.Open(location, error)) << error;
  QSqlQuery drop(connection.Database());
  ASSERT_TRUE(drop.exec("DROP TABLE chip_records"));
}

// The records settings typed and applied, as the operator does.
void ApplyRecordSettings(SimWindow& w, const QString& database, const QString& series = {}) {
  RecordsPage* page = w.window->Records();
  page->findChild<QLineEdit*>("RecordsDatabase")->setText(database);
  if (!series.isEmpty()) page->findChild<QLineEdit*>("RecordsSeries")->setText(series);
  page->findChild<QPushButton*>("RecordsApply")->click();
}

// The window ready for automatic programming, its rows going to a new SQLite
// store of that name in the program folder.
void PrepareRunWithStore(SimWindow& w, const QString& name, std::string& database) {
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  w.Choose("MSP430F149x");
  w.Load(std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex");
  database = (w.sim.Dir() + "/" + name).toStdString();
  ApplyRecordSettings(w, QString::fromStdString(database));
  ASSERT_NE(w.ctx->records, nullptr) << w.PanelText();
}

// The slot captions the chart draws, as the operator sees them.
QStringList DrawnSlotCaptions(const QChartView& view) {
  QStringList captions;
  for (const QGraphicsItem* item : view.scene()->items()) {
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
    if (text != nullptr && text->isVisible() && text->toPlainText().startsWith("C")) captions << text->toPlainText();
  }
  return captions;
}

TEST(RecordsPage, ShowsEveryChipAndTheCountsPerSlotAfterTheRuns) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  ASSERT_NE(w.ctx->records, nullptr) << w.PanelText();
  w.Choose("MSP430F149x");
  w.Load(std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex");
  RecordsPage* page = w.window->Records();
  w.MenuAction("生产记录...")->trigger();
  ASSERT_TRUE(page->isVisible());

  ASSERT_TRUE(w.AutoProgram());
  ASSERT_TRUE(w.AutoProgram());
  // A programmed chip is not blank: four failed rows.
  w.MenuAction(w.ctx->controls.BlankCheck1.Caption)->trigger();
  auto* table = page->findChild<QTableWidget*>();
  const int operation = 9, outcome = 13;
  ASSERT_TRUE(WaitForEndedRecordRows(*table, 12)) << table->rowCount();
  // Newest first: the blank checks.
  EXPECT_EQ(table->item(0, operation)->text(), "blank");
  EXPECT_EQ(table->item(0, outcome)->text(), "failed");
  EXPECT_EQ(table->item(11, operation)->text(), "auto");
  EXPECT_EQ(table->item(11, outcome)->text(), "good");

  const auto* view = page->findChild<QChartView*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bars(*view, 0).size() == 4; }, 5000));
  EXPECT_EQ(Bars(*view, 0), (std::vector<qreal>{2, 2, 2, 2}));
  EXPECT_EQ(Bars(*view, 1), (std::vector<qreal>{1, 1, 1, 1}));
  auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).front());
  EXPECT_EQ(axis->categories().front(), "C1 良率 66.7%");
}

TEST(RecordsPage, ADatabaseThatCannotBeOpenedLeavesTheRecordsOffAndSaysSoOnce) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  ApplyRecordSettings(w, w.sim.Dir() + "/no-such-folder/records.sqlite", "LINE-A");
  EXPECT_EQ(w.ctx->records, nullptr);
  EXPECT_EQ(w.ctx->serialSeries, "LINE-A");
  const std::string panel = w.PanelText();
  EXPECT_NE(panel.find("生产记录数据库无法打开"), std::string::npos) << panel;
  // Kept with the window's settings for the next start.
  const QSettings settings(w.sim.Dir() + "/QuorlinWindow.ini", QSettings::IniFormat);
  EXPECT_EQ(settings.value("Records/Series").toString(), "LINE-A");
}

TEST(RecordsPage, APasswordTypedIntoTheDatabaseFieldIsNeitherShownNorKept) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  RecordsPage* page = w.window->Records();
  const QString kept = w.sim.Dir() + "/kept.sqlite";
  ApplyRecordSettings(w, kept);
  ASSERT_NE(w.ctx->records, nullptr) << w.PanelText();
  ApplyRecordSettings(w, "postgresql://line:hunter2@db.example/records");
  EXPECT_EQ(w.ctx->records, nullptr);
  const std::string panel = w.PanelText();
  EXPECT_NE(panel.find("PGPASSFILE"), std::string::npos) << panel;
  EXPECT_EQ(panel.find("hunter2"), std::string::npos) << panel;
  EXPECT_EQ(page->findChild<QLabel*>("RecordsStatus")->text().indexOf("hunter2"), -1);
  // The last location the store accepted stays the saved one.
  QFile ini(w.sim.Dir() + "/QuorlinWindow.ini");
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.readAll().indexOf("hunter2"), -1);
  const QSettings settings(w.sim.Dir() + "/QuorlinWindow.ini", QSettings::IniFormat);
  EXPECT_EQ(settings.value("Records/Database").toString(), kept);
}

// A reading of the store left behind arrives after the switch: it shows
// nothing, and the reason the new store could not open stays.
TEST(RecordsPage, AReadingOfTheStoreLeftBehindShowsNothingAfterASwitch) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  ApplyRecordSettings(w, w.sim.Dir() + "/first.sqlite");
  ASSERT_NE(w.ctx->records, nullptr) << w.PanelText();
  // The opening started a reading: its result is still queued when the switch has waited it out.
  ApplyRecordSettings(w, w.sim.Dir() + "/no-such-folder/records.sqlite");
  ASSERT_EQ(w.ctx->records, nullptr);
  const auto* status = w.window->Records()->findChild<QLabel*>("RecordsStatus");
  const QString reason = status->text();
  ASSERT_FALSE(reason.isEmpty());
  QTest::qWait(50);
  EXPECT_EQ(status->text(), reason);
}

TEST(RecordsPage, SettingsAppliedDuringARunAreRefusedAndTheStoreStays) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  RecordsPage* page = w.window->Records();
  const QString other = w.sim.Dir() + "/other.sqlite";
  auto* database = page->findChild<QLineEdit*>("RecordsDatabase");
  database->setText(other);
  for (const bool attemptOpen : {false, true}) {
    Channel& ch = w.ctx->channels[1];
    (attemptOpen ? ch.Attempt.Open : ch.Busy) = 1;
    page->findChild<QPushButton*>("RecordsApply")->click();
    (attemptOpen ? ch.Attempt.Open : ch.Busy) = 0;
    EXPECT_NE(page->findChild<QLabel*>("RecordsStatus")->text().indexOf("运行中不能更改记录设置"), -1);
    EXPECT_EQ(database->text(), other);
    EXPECT_FALSE(QFile::exists(other));
    const QSettings settings(w.sim.Dir() + "/QuorlinWindow.ini", QSettings::IniFormat);
    EXPECT_NE(settings.value("Records/Database").toString(), other);
  }
  page->findChild<QPushButton*>("RecordsApply")->click();
  EXPECT_TRUE(QFile::exists(other));
  EXPECT_EQ(page->findChild<QLabel*>("RecordsStatus")->text(), "");
}

// The reading that fails after them also leaves none of the earlier yields
// drawn, and its status line follows a switch of language.
TEST(RecordsPage, RowsThatCannotBeWrittenAreCountedInTheStatusLineAndThePanel) {
  SimWindow w;
  std::string database;
  ASSERT_NO_FATAL_FAILURE(PrepareRunWithStore(w, "lossy.sqlite", database));
  RecordsPage* page = w.window->Records();
  w.MenuAction("生产记录...")->trigger();
  const auto* view = page->findChild<QChartView*>();
  ASSERT_TRUE(w.AutoProgram());
  ASSERT_TRUE(QTest::qWaitFor([&] { return DrawnSlotCaptions(*view).contains("C1 良率 100.0%"); }, 20000))
      << DrawnSlotCaptions(*view).join(", ").toStdString();

  // Every row written from now on fails.
  ASSERT_NO_FATAL_FAILURE(DropRowsTable(database));
  ASSERT_TRUE(w.AutoProgram());
  const auto* status = page->findChild<QLabel*>("RecordsStatus");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return status->text().contains("生产记录有4行未能写入数据库！"); }, 20000))
      << status->text().toStdString();
  EXPECT_NE(w.PanelText().find("生产记录有4行未能写入数据库！"), std::string::npos) << w.PanelText();
  EXPECT_TRUE(QTest::qWaitFor([&] { return DrawnSlotCaptions(*view).isEmpty(); }, 2000))
      << DrawnSlotCaptions(*view).join(", ").toStdString();

  w.MenuAction("English messages")->trigger();
  EXPECT_TRUE(status->text().contains("4 production record rows could not be written to the database!"))
      << status->text().toStdString();
}

// With the page closed, the operator still learns of them from the panel.
TEST(RecordsPage, RowsThatCannotBeWrittenReachThePanelWithThePageClosed) {
  SimWindow w;
  std::string database;
  ASSERT_NO_FATAL_FAILURE(PrepareRunWithStore(w, "lossy.sqlite", database));
  ASSERT_FALSE(w.window->Records()->isVisible());
  ASSERT_NO_FATAL_FAILURE(DropRowsTable(database));
  ASSERT_TRUE(w.AutoProgram());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return w.PanelText().find("生产记录有4行未能写入数据库！") != std::string::npos; }, 20000))
      << w.PanelText();
}

// The rows cannot be read, the series can: the later success leaves the
// failure in the status line. The series shown is the one that was read.
TEST(RecordsPage, AReadThatFailedStaysShownAfterALaterOneSucceeds) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  RecordsPage* page = w.window->Records();
  const std::string database = (w.sim.Dir() + "/rowless.sqlite").toStdString();
  ApplyRecordSettings(w, QString::fromStdString(database), "LINE-A");
  ASSERT_NE(w.ctx->records, nullptr) << w.PanelText();
  ASSERT_NO_FATAL_FAILURE(DropRowsTable(database));
  page->Refresh();
  const auto* status = page->findChild<QLabel*>("RecordsStatus");
  const auto* series = page->findChild<QLabel*>("SeriesInForce");
  // The driver's reason is in the language Qt's own texts follow.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 20000));
  w.ctx->serialSeries = "LINE-B";
  page->Retranslate();
  EXPECT_TRUE(series->text().contains("LINE-A")) << series->text().toStdString();
}

}  // namespace
}  // namespace quorlin::ui
