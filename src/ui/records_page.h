#pragma once
// The "Production records" window: today's good and failed chips per slot
// with their yield as a bar chart, the last rows, the series in force with its
// next number, CSV export, and the record settings (station, database,
// series). It opens the record store for the core and reads it on a thread of
// its own, after each run, so a slow database never holds the window back.

#include <QThreadPool>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sql_record_store.h"
#include "state/context.h"
#include "window_language.h"

class QBarSet;
class QBarCategoryAxis;
class QChart;
class QLabel;
class QLineEdit;
class QTableWidget;
class QValueAxis;
class QVBoxLayout;

namespace quorlin::ui {

// What one reading of the store brought back.
struct RecordsSnapshot {
  std::vector<ChipRecord> Rows;
  std::vector<SqlRecordStore::SlotCounts> Counts;
  // The series in force when the reading started, and what the store holds of it.
  std::string SeriesName;
  std::optional<SerialSeries> Series;
  // The first read that failed.
  std::string Error;
  // Rows the store could not write since it opened, and which opening of the store that was.
  uint64_t Lost = 0;
  uint64_t Opening = 0;
};

// Hands the core's rows on to the store and counts the rows that ended, so
// that the page knows when there is something new to read.
class CountingRecordStore : public RecordStore {
 public:
  void Attach(RecordStore* store) { store_ = store; }
  uint64_t Changes() const { return changes_; }
  AttemptId Started(const ChipRecord& row) override { return store_->Started(row); }
  void Ended(AttemptId id, int resultCode, const std::string& resultText,
             const std::string& outcome) override {
    store_->Ended(id, resultCode, resultText, outcome);
    ++changes_;
  }
  void Add(const ChipRecord& row) override {
    store_->Add(row);
    ++changes_;
  }
  std::optional<SerialReservation> Reserve(const std::string& series, uint32_t count,
                                           std::string& error) override {
    return store_->Reserve(series, count, error);
  }
  std::optional<SerialSeries> FindSeries(const std::string& name, std::string& error) override {
    return store_->FindSeries(name, error);
  }

 private:
  RecordStore* store_ = nullptr;
  uint64_t changes_ = 0;
};

class RecordsPage : public QWidget {
  Q_OBJECT

 public:
  RecordsPage(Context& ctx, const QString& settingsPath, const QString& programDir, QWidget* parent);
  ~RecordsPage() override;

  // Opens the store the settings name and hands it to the core; when it
  // cannot be opened, records stay off and one panel line says why.
  void OpenStore();
  // Called after every render: notes rows the store could not write, and reads
  // the store again once every channel is idle and rows ended since the last reading.
  void NoteRunState();
  // Reads the store now (on the page's thread) and shows what it holds.
  void Refresh();
  // Sets the page's captions again in the language in force.
  void Retranslate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildSettings(QVBoxLayout* layout);
  void ApplySettings();
  void ExportCsv();
  void Show(const RecordsSnapshot& snapshot);
  // The status line says what the last reading found, or why the settings were refused.
  void ShowReadingStatus(const RecordsSnapshot& snapshot);
  void ShowNotice(const QString& text);
  void ShowChart(const std::vector<SqlRecordStore::SlotCounts>& counts);
  void ShowRows(const std::vector<ChipRecord>& rows);
  void ShowSeries(const RecordsSnapshot& snapshot);
  // A panel line, and so the run log's, each time the store's count of lost rows grows.
  void NoteLost(uint64_t lost);
  // Waits a bounded time for the queued rows, stops the store and notes what it lost.
  void CloseStore();

  Context& ctx_;
  QString settingsPath_;
  QString programDir_;
  std::unique_ptr<SqlRecordStore> store_;
  // One reading or export at a time; the store outlives them.
  QThreadPool pool_;
  bool refreshAgain_ = false;
  bool reading_ = false;
  // A status from a reading is drawn again in the other language on a switch.
  bool statusFromReading_ = false;
  CountingRecordStore counting_;
  uint64_t changesShown_ = 0;
  uint64_t lostNoted_ = 0;
  uint64_t openings_ = 0;
  // What the page shows, drawn again in the other language on a switch.
  RecordsSnapshot shown_;
  TranslatedTexts texts_{staticMetaObject.className()};

  QLineEdit* station_ = nullptr;
  QLineEdit* database_ = nullptr;
  QLineEdit* series_ = nullptr;
  QLabel* seriesInForce_ = nullptr;
  QLabel* status_ = nullptr;
  QChart* chart_ = nullptr;
  QBarSet* good_ = nullptr;
  QBarSet* failed_ = nullptr;
  QBarCategoryAxis* slots_ = nullptr;
  QValueAxis* chips_ = nullptr;
  QTableWidget* rows_ = nullptr;
};

}  // namespace quorlin::ui
