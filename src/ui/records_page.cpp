/*
 * Runs the production records window. It opens the record store named by its settings and hands it
 * to the core through a counting wrapper. It reads the store back on a one-thread pool, so
 * database work stays off the GUI thread. Each reading builds a RecordsSnapshot on that thread and
 * posts it to Show through a queued call guarded by a QPointer. Show then fills the chart, the row
 * table, the series line and the status line. openings_ tags every reading, so a reading started
 * before CloseStore is dropped. reading_ and refreshAgain_ fold the refreshes that arrive during a
 * reading into one more reading. The settings are kept in an INI file.
 */
#include "records_page.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>

#include "image/file_bytes.h"
#include "log/record_csv.h"
#include "open_record_store.h"
#include "ops/production_records.h"
#include "state/message_panel.h"

namespace quorlin::ui {
namespace {

// The table shows at most this many of the latest rows.
constexpr size_t kShownRows = 200;
constexpr int kFlushMs = 2000;     // rows queued before a reading are written first
constexpr int kChipAxisTicks = 5;  // at most this many steps up the chip axis
constexpr const char* kStationKey = "Records/Station";
constexpr const char* kDatabaseKey = "Records/Database";
constexpr const char* kSeriesKey = "Records/Series";
constexpr const char* kDefaultDatabase = "records.sqlite";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// A chip whose row is open, or a channel still at work: its rows belong to the store in use.
bool RunGoing(const ChannelTable& channels) {
  return std::any_of(channels.begin(), channels.end(),
                     [](const Channel& ch) { return ch.Busy != 0 || ch.Attempt.Open != 0; });
}

// The first moment of the local day, as the store writes times.
std::string TodayUtc() {
  // Local midnight, converted to UTC and written with milliseconds, so the chart's counts for the
  // day start at local midnight.
  return QDateTime(QDate::currentDate(), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

// Qt::Window makes the page a top-level window of its own even though it has a parent. Each
// caption is registered with texts_ as its source text plus a setter, so Retranslate can set it
// again.
RecordsPage::RecordsPage(Context& ctx, const QString& settingsPath, const QString& programDir,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), settingsPath_(settingsPath), programDir_(programDir) {
  texts_.Add(QT_TR_NOOP("生产记录"), [this](const QString& text) { setWindowTitle(text); });
  setObjectName("RecordsPage");
  // A single thread runs readings and exports one after another against the one store. CloseStore
  // relies on waiting for this pool before it frees the store.
  pool_.setMaxThreadCount(1);
  auto* layout = new QVBoxLayout(this);
  BuildSettings(layout);

  chart_ = new QChart;
  texts_.Add(QT_TR_NOOP("今日各通道良品/不良品数量与良率"),
             [this](const QString& text) { chart_->setTitle(text); });
  good_ = new QBarSet(QString());
  texts_.Add(QT_TR_NOOP("良好"), [this](const QString& text) { good_->setLabel(text); });
  good_->setColor(QColor(0, 90, 200));
  failed_ = new QBarSet(QString());
  texts_.Add(QT_TR_NOOP("失败"), [this](const QString& text) { failed_->setLabel(text); });
  failed_->setColor(QColor(210, 30, 30));
  auto* series = new QBarSeries;
  series->append(good_);
  series->append(failed_);
  series->setLabelsVisible(true);
  chart_->addSeries(series);
  slots_ = new QBarCategoryAxis;
  chips_ = new QValueAxis;
  // Chip counts are whole numbers, so labels carry no decimals. The ticks are dynamic and anchored
  // at 0, and ShowChart sets their interval.
  chips_->setLabelFormat("%d");
  chips_->setTickType(QValueAxis::TicksDynamic);
  chips_->setTickAnchor(0);
  chart_->addAxis(slots_, Qt::AlignBottom);
  chart_->addAxis(chips_, Qt::AlignLeft);
  series->attachAxis(slots_);
  series->attachAxis(chips_);
  auto* chartView = new QChartView(chart_);
  chartView->setRenderHint(QPainter::Antialiasing);
  chartView->setMinimumHeight(260);
  layout->addWidget(chartView, 3);

  // There is one column per entry of RecordColumns, with headers taken from it; cells cannot be
  // edited.
  rows_ = new QTableWidget(0, static_cast<int>(RecordColumns().size()));
  QStringList headers;
  for (const std::string& column : RecordColumns()) headers << Q(column);
  rows_->setHorizontalHeaderLabels(headers);
  rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows_->verticalHeader()->setVisible(false);
  rows_->verticalHeader()->setDefaultSectionSize(20);
  layout->addWidget(rows_, 4);
  resize(1100, 720);
}

RecordsPage::~RecordsPage() {
  // The rows of the last chips, and those that closing interrupted, go in
  // before the store closes. The run log is written by then: a loss can only
  // go to stderr.
  CloseStore();
}

void RecordsPage::CloseStore() {
  // The core loses its store first, so no row is handed on while this one closes. The pool is then
  // drained, so no reading or export still uses the store when it is freed.
  ctx_.records = nullptr;
  pool_.waitForDone();
  // A reading of the old store may still be queued: it must not show once this one is gone.
  ++openings_;
  // A pending refresh is dropped, so the next store starts with no reading in flight.
  reading_ = refreshAgain_ = false;
  if (!store_) return;
  bool flushed = false;
  // Close waits up to kFlushMs for queued rows; the count of rows it lost goes to NoteLost.
  NoteLost(store_->Close(kFlushMs, flushed));
  store_.reset();
  // The next store counts its own losses from zero, so the noted count starts over.
  lostNoted_ = 0;
}

void RecordsPage::NoteLost(uint64_t lost) {
  // Only a rise above the last noted count writes a line, so repeated polls of the same total stay
  // quiet. Example: totals 0, 3, 3, 5 write lines at 3 and at 5.
  if (lost <= lostNoted_) return;
  lostNoted_ = lost;
  const std::string line = FormatText(ctx_, TextId::RecordRowsLost, static_cast<unsigned long long>(lost));
  // Once the main window has closed, the line goes to stderr instead of the panel.
  if (ctx_.mainWindowClosed)
    std::fprintf(stderr, "quorlin: %s\n", line.c_str());
  else
    AddInfoLine(ctx_.panel, ctx_.clock, line);
}

void RecordsPage::BuildSettings(QVBoxLayout* layout) {
  // The fields start from the saved INI values. The database placeholder shows the default file in
  // the program folder, which is what OpenStore uses when the field is empty.
  const QSettings settings(settingsPath_, QSettings::IniFormat);
  auto* group = texts_.Group(QT_TR_NOOP("记录设置"));
  auto* row = new QHBoxLayout(group);
  auto* form = new QFormLayout;
  station_ = new QLineEdit(settings.value(kStationKey).toString());
  station_->setObjectName("RecordsStation");
  texts_.Add(QT_TR_NOOP("本机名"), [this](const QString& text) { station_->setPlaceholderText(text); });
  database_ = new QLineEdit(settings.value(kDatabaseKey).toString());
  database_->setObjectName("RecordsDatabase");
  database_->setPlaceholderText(QDir(programDir_).filePath(kDefaultDatabase));
  texts_.Add(QT_TR_NOOP("数据库文件，或 postgresql:// 地址"),
             [this](const QString& text) { database_->setToolTip(text); });
  series_ = new QLineEdit(settings.value(kSeriesKey).toString());
  series_->setObjectName("RecordsSeries");
  texts_.Add(QT_TR_NOOP("不用系列：序列号取自序列号页"),
             [this](const QString& text) { series_->setPlaceholderText(text); });
  form->addRow(texts_.Label(QT_TR_NOOP("工位名称：")), station_);
  form->addRow(texts_.Label(QT_TR_NOOP("数据库：")), database_);
  form->addRow(texts_.Label(QT_TR_NOOP("序列号系列：")), series_);
  row->addLayout(form, 1);
  auto* buttons = new QVBoxLayout;
  auto* apply = new QPushButton;
  texts_.Add(QT_TR_NOOP("应用设置"), [apply](const QString& text) { apply->setText(text); });
  apply->setObjectName("RecordsApply");
  auto* exportCsv = new QPushButton;
  texts_.Add(QT_TR_NOOP("导出CSV"), [exportCsv](const QString& text) { exportCsv->setText(text); });
  buttons->addWidget(apply);
  buttons->addWidget(exportCsv);
  buttons->addStretch();
  row->addLayout(buttons);
  connect(apply, &QPushButton::clicked, this, [this] { ApplySettings(); });
  connect(exportCsv, &QPushButton::clicked, this, [this] { ExportCsv(); });
  layout->addWidget(group);
  seriesInForce_ = new QLabel;
  seriesInForce_->setObjectName("SeriesInForce");
  status_ = new QLabel;
  status_->setObjectName("RecordsStatus");
  status_->setStyleSheet("color: red;");
  auto* line = new QHBoxLayout;
  line->addWidget(seriesInForce_, 1);
  line->addWidget(status_);
  layout->addLayout(line);
}

void RecordsPage::OpenStore() {
  CloseStore();
  RecordStoreSettings settings;
  settings.Location = database_->text().trimmed().toStdString();
  if (settings.Location.empty())
    settings.Location = QDir(programDir_).filePath(kDefaultDatabase).toStdString();
  settings.Station = station_->text().trimmed().toStdString();
  // The series name goes to the core whether or not the store opens.
  ctx_.serialSeries = series_->text().trimmed().toStdString();
  std::string error;
  store_ = OpenRecordStore(settings, error);
  if (!store_) {
    // The store's reason names the place without a password; the text typed may hold one.
    AddInfoLine(ctx_.panel, ctx_.clock, FormatText(ctx_, TextId::RecordStoreCannotOpen, error.c_str()));
    ShowNotice(Q(error));
    return;
  }
  ShowNotice(QString());
  // The counting wrapper is attached before it goes to the core, so every row that ends afterwards
  // raises Changes.
  counting_.Attach(store_.get());
  ctx_.records = &counting_;
  Refresh();
}

void RecordsPage::ApplySettings() {
  // Switching stores under open rows would leave them running and send their ends elsewhere.
  if (RunGoing(ctx_.channels)) {
    ShowNotice(tr("运行中不能更改记录设置，请在运行结束后再应用"));
    return;
  }
  QSettings settings(settingsPath_, QSettings::IniFormat);
  settings.setValue(kStationKey, station_->text().trimmed());
  // A refused location is not kept: it may hold a password.
  const std::string database = database_->text().trimmed().toStdString();
  records::StoreLocation location;
  std::string refusal;
  // An empty field is saved as empty, which means the default file. A non-empty location is saved
  // only when ParseStoreLocation accepts it; otherwise the old saved value stays. OpenStore still
  // uses the text as typed.
  if (database.empty() || records::ParseStoreLocation(database, 0, location, refusal))
    settings.setValue(kDatabaseKey, QString::fromStdString(database));
  settings.setValue(kSeriesKey, series_->text().trimmed());
  OpenStore();
}

void RecordsPage::NoteRunState() {
  // Rows the store could not write reach the panel whether or not the page is open.
  if (store_) NoteLost(store_->LostWrites());
  // Nothing new is read when no row has ended since the last reading started, or when the page is
  // hidden; showEvent refreshes once the page shows.
  if (counting_.Changes() == changesShown_ || !isVisible()) return;
  // During a run the reading waits for a later call, made once every channel is idle.
  if (!RunGoing(ctx_.channels)) Refresh();
}

void RecordsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
}

void RecordsPage::Refresh() {
  if (store_ == nullptr) return;
  // Any number of requests during a reading collapse into one flag, and Show starts a single
  // reading more when the current one lands.
  if (reading_) {
    refreshAgain_ = true;
    return;
  }
  reading_ = true;
  // The count is taken at the start, so rows that end during the reading still count as new
  // afterwards.
  changesShown_ = counting_.Changes();
  SqlRecordStore* store = store_.get();
  // The series, the day start and the opening are copied into the task. The raw store pointer
  // stays valid because CloseStore waits for the pool before freeing the store.
  const std::string series = ctx_.serialSeries;
  const std::string today = TodayUtc();
  QPointer<RecordsPage> page(this);
  pool_.start([page, store, series, today, opening = openings_] {
    RecordsSnapshot snapshot;
    snapshot.Opening = opening;
    snapshot.SeriesName = series;
    // Rows still queued are written first, for up to kFlushMs, so the reading includes the chips
    // just done.
    store->Flush(kFlushMs);
    snapshot.Lost = store->LostWrites();
    // Each read clears its own error: a later success must not hide an earlier failure.
    std::string error;
    const auto keepFirst = [&snapshot, &error] {
      if (snapshot.Error.empty()) snapshot.Error = error;
    };
    if (auto rows = store->LastRows(kShownRows, error)) snapshot.Rows = std::move(*rows);
    keepFirst();
    if (auto counts = store->CountsSince(today, error)) snapshot.Counts = std::move(*counts);
    keepFirst();
    // The series is looked up only when one is in force; otherwise Series stays empty and
    // ShowSeries says none is used.
    if (!series.empty()) {
      snapshot.Series = store->FindSeries(series, error);
      keepFirst();
    }
    // The snapshot is copied into a call queued to the page's thread. The QPointer check drops it
    // when the page has been destroyed in the meantime.
    QMetaObject::invokeMethod(
        page,
        [page, snapshot] {
          if (page) page->Show(snapshot);
        },
        Qt::QueuedConnection);
  });
}

// Only a status that came from a reading is rebuilt; a notice keeps its text. The chart and the
// series line are redrawn from shown_, the last snapshot shown.
void RecordsPage::Retranslate() {
  texts_.Retranslate();
  if (statusFromReading_) ShowReadingStatus(shown_);
  ShowChart(shown_.Counts);
  ShowSeries(shown_);
}

void RecordsPage::Show(const RecordsSnapshot& snapshot) {
  // A reading of a store closed since shows nothing: the closing noted its loss.
  if (snapshot.Opening != openings_) return;
  // Only a current reading clears the flag; for a stale one, CloseStore has already cleared it.
  reading_ = false;
  shown_ = snapshot;
  NoteLost(snapshot.Lost);
  ShowReadingStatus(snapshot);
  ShowChart(snapshot.Counts);
  ShowRows(snapshot.Rows);
  ShowSeries(snapshot);
  if (refreshAgain_) {
    refreshAgain_ = false;
    Refresh();
  }
}

void RecordsPage::ShowReadingStatus(const RecordsSnapshot& snapshot) {
  QStringList status;
  if (!snapshot.Error.empty()) status << Q(snapshot.Error);
  if (snapshot.Lost > 0)
    status << Q(FormatText(ctx_, TextId::RecordRowsLost, static_cast<unsigned long long>(snapshot.Lost)));
  status_->setText(status.join("  "));
  statusFromReading_ = true;
}

void RecordsPage::ShowNotice(const QString& text) {
  status_->setText(text);
  statusFromReading_ = false;
}

void RecordsPage::ShowChart(const std::vector<SqlRecordStore::SlotCounts>& counts) {
  // The bars are rebuilt from nothing on every reading.
  good_->remove(0, good_->count());
  failed_->remove(0, failed_->count());
  QStringList categories;
  // highest starts at 1, so a day with no counts still gets an axis from 0 to 2.
  int highest = 1;
  for (const SqlRecordStore::SlotCounts& slot : counts) {
    const int total = slot.Good + slot.Failed;
    // Yield is the percentage of good chips, and 0 for a slot with none. Example: 45 good and 5
    // failed give 90.0.
    const double yield = total == 0 ? 0.0 : 100.0 * slot.Good / total;
    categories << tr("C%1 良率 %2%").arg(slot.Channel).arg(yield, 0, 'f', 1);
    good_->append(slot.Good);
    failed_->append(slot.Failed);
    highest = std::max({highest, slot.Good, slot.Failed});
  }
  slots_->setCategories(categories);
  // An axis left without categories keeps drawing its last labels: hide them with no counts to show.
  slots_->setLabelsVisible(!categories.isEmpty());
  // Whole chips on the axis: ticks a whole number apart, from 0.
  const int top = highest + highest / 5 + 1;
  const int interval = std::max(1, (top + kChipAxisTicks - 1) / kChipAxisTicks);
  chips_->setTickInterval(interval);
  chips_->setRange(0, (top + interval - 1) / interval * interval);
}

void RecordsPage::ShowRows(const std::vector<ChipRecord>& rows) {
  // setRowCount trims or adds rows. Every cell is then replaced by a new item, which the table
  // owns.
  rows_->setRowCount(static_cast<int>(rows.size()));
  // Newest first, as the operator looks for the chip just done.
  for (size_t r = 0; r < rows.size(); ++r) {
    // Row r shows the entry r places from the end, so rows that arrive oldest first are shown
    // newest first.
    const std::vector<std::string> fields = RecordFields(rows[rows.size() - 1 - r]);
    for (size_t c = 0; c < fields.size(); ++c)
      rows_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(fields[c])));
  }
  rows_->resizeColumnsToContents();
}

void RecordsPage::ShowSeries(const RecordsSnapshot& snapshot) {
  if (snapshot.SeriesName.empty()) {
    seriesInForce_->setText(tr("序列号系列：无（序列号取自序列号页）"));
    return;
  }
  const QString name = Q(snapshot.SeriesName);
  // A series is named, but nothing of it came back from the store.
  if (!snapshot.Series) {
    seriesInForce_->setText(tr("序列号系列：%1（数据库中没有）").arg(name));
    return;
  }
  const SerialSeries& series = *snapshot.Series;
  seriesInForce_->setText(tr("序列号系列：%1，下一个号码 %2，步长 %3，%4字节")
                              .arg(name, Q(SerialNumberText(series.Next, series.Length)))
                              .arg(series.Step)
                              .arg(series.Length));
}

void RecordsPage::ExportCsv() {
  // There is no export without an open store.
  if (store_ == nullptr) return;
  const QString path = QFileDialog::getSaveFileName(this, tr("导出CSV"),
                                                    QDir(programDir_).filePath("records.csv"), "CSV (*.csv)");
  if (path.isEmpty()) return;
  SqlRecordStore* store = store_.get();
  QPointer<RecordsPage> page(this);
  // The rows are read on the pool thread, after any reading queued before, and written to the
  // chosen file as CSV; only an error is sent back.
  pool_.start([page, store, path] {
    std::string error;
    const auto rows = store->Rows("", error);
    if (rows) error = WriteFileText(path.toStdString(), RecordsCsv(*rows));
    QMetaObject::invokeMethod(
        page,
        [page, error] {
          // Success shows nothing. An error from the read or the write shows in a warning box
          // while the page still exists.
          if (page && !error.empty()) QMessageBox::warning(page, tr("导出CSV"), Q(error));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace quorlin::ui
