// The record store on a real SQLite file and, with the test cluster of
// pg_cluster.sh, on a real PostgreSQL server.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "open_record_store.h"
#include "record_rows.h"
#include "record_schema.h"
#include "record_writer.h"

namespace quorlin {
namespace {

using records::Connection;
using records::StoreLocation;

// The URL pg_cluster.sh wrote; empty when the tests run without the cluster.
std::string PostgresUrl() {
  const char* file = std::getenv("QUORLIN_PG_URL_FILE");
  if (file == nullptr) return {};
  std::ifstream in(file);
  std::string url;
  std::getline(in, url);
  return url;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      // The folder's name joins the process id and the test's name, so neither two runs nor two
      // tests share a database file, and `remove_all` first clears anything left behind by an
      // earlier test of the same name and pid.
      folder_ = std::filesystem::temp_directory_path() /
                ("quorlin-records-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      location_ = (folder_ / "records.sqlite").string();
    } else {
      location_ = PostgresUrl();
      if (location_.empty()) GTEST_SKIP() << "no PostgreSQL test cluster (QUORLIN_PG_URL_FILE)";
      // One database for every PostgreSQL test: each starts from empty tables.
      ASSERT_NE(Open(), nullptr);
      Exec("DELETE FROM chip_records");
      Exec("DELETE FROM serial_series");
    }
  }
  void TearDown() override {
    // `folder_` stays empty for PostgreSQL, so only the SQLite case removes files.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // A failed open is reported through EXPECT_NE, which does not stop the test, and yields nullptr;
  // each caller checks the result with ASSERT_NE before using it.
  std::unique_ptr<SqlRecordStore> Open(const std::string& station = "S1") {
    std::string error;
    auto store = OpenRecordStore({location_, station}, error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }

  // A location that does not parse is reported, but a default StoreLocation is still returned.
  StoreLocation Location() {
    StoreLocation location;
    std::string error;
    EXPECT_TRUE(records::ParseStoreLocation(location_, 3000, location, error)) << error;
    return location;
  }

  // Each statement gets its own Connection, separate from any store. An ASSERT failing in this
  // void helper only returns from the helper, so the test itself goes on.
  void Exec(const std::string& sql) {
    Connection connection;
    std::string error;
    ASSERT_TRUE(connection.Open(Location(), error)) << error;
    QSqlQuery query(connection.Database());
    ASSERT_TRUE(query.exec(QString::fromStdString(sql))) << records::ErrorText(query.lastError());
  }

  // A running row written as another process would have written it.
  void InsertRunning(const records::ProcessIdentity& writer, int channel) {
    // The row goes in through records::InsertRow with the given identity instead of through a
    // SqlRecordStore, so its host and pid are whatever the test chooses.
    Connection connection;
    std::string error;
    ASSERT_TRUE(connection.Open(Location(), error)) << error;
    QSqlDatabase db = connection.Database();
    ChipRecord row;
    row.Time = "2026-01-01T00:00:00.000Z";
    row.Station = "S1";
    row.Channel = channel;
    row.Outcome = "running";
    ASSERT_TRUE(records::InsertRow(db, row, writer, 1, error)) << error;
  }

  std::filesystem::path folder_;
  std::string location_;
};

// The port follows from the channel: channel 1 gives "/dev/ttyUSB0" and channel 3 gives
// "/dev/ttyUSB2".
ChipRecord Attempt(int channel, const std::string& serial) {
  ChipRecord row;
  row.Channel = channel;
  row.Port = "/dev/ttyUSB" + std::to_string(channel - 1);
  row.Programmer = "Quorlin V1.0";
  row.ChipName = "MSP430F5529";
  row.ObjFileName = "fw.hex";
  row.FileCrc32 = "0x1234ABCD";
  row.Project = "p.pov";
  row.Operation = "auto";
  row.SerialNumber = serial;
  return row;
}

TEST_P(StoreTest, RowsAreWrittenThenCompletedOldestFirst) {
  auto store = Open("line-3");
  ASSERT_NE(store, nullptr);
  // Started only queues the rows, and Rows sees them only after Flush. Until Ended, a row reads as
  // "running" with ResultCode -1.
  const AttemptId first = store->Started(Attempt(1, "0x00000010"));
  const AttemptId second = store->Started(Attempt(2, "0x00000011"));
  EXPECT_NE(first, second);
  ASSERT_TRUE(store->Flush(10000));
  std::string error;
  auto rows = store->Rows({}, error);
  ASSERT_TRUE(rows) << error;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].Outcome, "running");
  EXPECT_EQ((*rows)[0].ResultCode, -1);

  store->Ended(first, 0, "OK", "good");
  store->Ended(second, 0x31, "program failed", "failed");
  store->Ended(second, 0, "again", "good");  // an attempt ends once
  ChipRecord standalone = Attempt(3, "");
  standalone.Operation = "standalone";
  standalone.ResultCode = 0;
  standalone.Outcome = "good";
  // Add writes a whole row at once, carrying its own code and outcome, and it lands after the two
  // attempts.
  store->Add(standalone);
  ASSERT_TRUE(store->Flush(10000));
  EXPECT_EQ(store->LostWrites(), 0u);

  rows = store->Rows({}, error);
  ASSERT_TRUE(rows) << error;
  ASSERT_EQ(rows->size(), 3u);
  const ChipRecord& good = (*rows)[0];
  EXPECT_EQ(good.Channel, 1);
  EXPECT_EQ(good.Station, "line-3");
  EXPECT_EQ(good.Port, "/dev/ttyUSB0");
  EXPECT_EQ(good.Programmer, "Quorlin V1.0");
  EXPECT_EQ(good.FileCrc32, "0x1234ABCD");
  EXPECT_EQ(good.SerialNumber, "0x00000010");
  EXPECT_EQ(good.Outcome, "good");
  EXPECT_EQ(good.ResultText, "OK");
  EXPECT_GE(good.DurationMs, 0);
  ASSERT_EQ(good.Time.size(), 24u) << good.Time;  // 2026-12-13T23:04:08.123Z
  EXPECT_EQ(good.Time.back(), 'Z');
  EXPECT_EQ((*rows)[1].Outcome, "failed");
  EXPECT_EQ((*rows)[1].ResultCode, 0x31);
  EXPECT_EQ((*rows)[2].Operation, "standalone");

  // LastRows(2) keeps the two newest rows and still lists them oldest first: channel 2, then
  // channel 3.
  const auto last = store->LastRows(2, error);
  ASSERT_TRUE(last) << error;
  ASSERT_EQ(last->size(), 2u);
  EXPECT_EQ((*last)[0].Channel, 2);
  EXPECT_EQ((*last)[1].Channel, 3);

  // Times are kept to the millisecond, so earlier rows may share the third row's time; hence at
  // least one row is expected, the last being channel 3.
  const auto since = store->Rows((*rows)[2].Time, error);
  ASSERT_TRUE(since) << error;
  EXPECT_GE(since->size(), 1u);
  EXPECT_EQ(since->back().Channel, 3);
  EXPECT_TRUE(store->Rows("2999-01-01T00:00:00.000Z", error)->empty());

  // Three entries come back here. The first counts one good and the second one failed, the same as
  // rows 0 and 1 above.
  const auto counts = store->CountsSince("2000-01-01T00:00:00.000Z", error);
  ASSERT_TRUE(counts) << error;
  ASSERT_EQ(counts->size(), 3u);
  EXPECT_EQ((*counts)[0].Good, 1);
  EXPECT_EQ((*counts)[1].Failed, 1);
}

// The window opens a new store on each change of settings: an attempt of the
// second store must never end a row the first one wrote.
TEST_P(StoreTest, AStoreOpenedAgainNeverEndsAnOlderStoresRow) {
  auto first = Open();
  ASSERT_NE(first, nullptr);
  // The first store's row is ended and flushed, and the store is closed, all before the second
  // store opens.
  first->Ended(first->Started(Attempt(1, "0x00000001")), 0, "OK", "good");
  ASSERT_TRUE(first->Flush(10000));
  first.reset();
  auto second = Open();
  ASSERT_NE(second, nullptr);
  second->Ended(second->Started(Attempt(2, "0x00000002")), 0x31, "program failed", "failed");
  ASSERT_TRUE(second->Flush(10000));
  std::string error;
  const auto rows = second->Rows({}, error);
  ASSERT_TRUE(rows) << error;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].Channel, 1);
  EXPECT_EQ((*rows)[0].Outcome, "good");
  EXPECT_EQ((*rows)[0].ResultText, "OK");
  EXPECT_EQ((*rows)[1].Outcome, "failed");
}

// Four running rows from other identities. Only those of this host whose process is gone are
// marked "interrupted". Channel 1 matches this process exactly. Channel 2 has this pid with a
// different third field. Channel 3's pid names no process. Channel 4 is on another host and is
// left "running".
TEST_P(StoreTest, NextOpenMarksOnlyThisHostsGoneProcessesInterrupted) {
  ASSERT_NE(Open(), nullptr);
  const records::ProcessIdentity self = records::ThisProcess();
  InsertRunning(self, 1);                                 // this process: alive
  InsertRunning({self.Host, self.Pid, "reused-pid"}, 2);  // the pid now names another process
  InsertRunning({self.Host, 0x7FFFFFFF, "gone"}, 3);      // no such process
  InsertRunning({"another-station", 0x7FFFFFFF, "gone"}, 4);
  // This open, not the one above, is the one that finds and marks the rows written in between.
  auto store = Open();
  ASSERT_NE(store, nullptr);
  std::string error;
  const auto rows = store->Rows({}, error);
  ASSERT_TRUE(rows) << error;
  std::map<int, std::string> outcomes;
  for (const ChipRecord& row : *rows) outcomes[row.Channel] = row.Outcome;
  EXPECT_EQ(outcomes, (std::map<int, std::string>{
                          {1, "running"}, {2, "interrupted"}, {3, "interrupted"}, {4, "running"}}));
}

TEST_P(StoreTest, SchemaIsVersionedAndReopened) {
  // Opening twice shows that an existing schema reopens and still holds a single version row.
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(Open(), nullptr);
  {
    Connection connection;
    std::string error;
    ASSERT_TRUE(connection.Open(Location(), error)) << error;
    QSqlQuery query(connection.Database());
    ASSERT_TRUE(query.exec("SELECT Version FROM quorlin_schema")) << records::ErrorText(query.lastError());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), records::CurrentSchemaVersion());
    EXPECT_FALSE(query.next());
  }
  Exec("UPDATE quorlin_schema SET Version = 99");
  std::string error;
  EXPECT_EQ(OpenRecordStore({location_, "S1"}, error), nullptr);
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  // The version is put back because the PostgreSQL database is shared: with 99 left in place, the
  // next test's SetUp would fail to open.
  Exec("UPDATE quorlin_schema SET Version = " + std::to_string(records::CurrentSchemaVersion()));
}

TEST_P(StoreTest, SeriesAreCreatedOnceAndReservedWithinTheirLength) {
  auto store = Open();
  ASSERT_NE(store, nullptr);
  std::string error;
  // Series "board" starts at 0x100 with step 2 and length 4. A second series of the same name is
  // refused, and so is a length of 5.
  ASSERT_TRUE(store->CreateSeries({"board", 0x100, 2, 4}, error)) << error;
  EXPECT_FALSE(store->CreateSeries({"board", 1, 1, 4}, error));
  EXPECT_NE(error.find("exists"), std::string::npos) << error;
  EXPECT_FALSE(store->CreateSeries({"odd", 1, 1, 5}, error));

  // Reserving 4 numbers takes 0x100, 0x102, 0x104 and 0x106, so the next reservation starts at
  // 0x108. After one more number, Next becomes 0x10A.
  auto taken = store->Reserve("board", 4, error);
  ASSERT_TRUE(taken) << error;
  EXPECT_EQ(taken->First, 0x100u);
  EXPECT_EQ(taken->Step, 2u);
  EXPECT_EQ(taken->Length, 4);
  taken = store->Reserve("board", 1, error);
  ASSERT_TRUE(taken) << error;
  EXPECT_EQ(taken->First, 0x108u);
  EXPECT_EQ(store->FindSeries("board", error)->Next, 0x10Au);

  EXPECT_FALSE(store->Reserve("nothing", 1, error));
  EXPECT_NE(error.find("no serial number series"), std::string::npos) << error;
  // An unknown name gives no series and leaves the error empty: not finding a series is not a
  // failure.
  EXPECT_FALSE(store->FindSeries("nothing", error));
  EXPECT_TRUE(error.empty()) << error;

  // The last numbers of a length: what fits is given, what would pass it is refused and nothing is taken.
  ASSERT_TRUE(store->CreateSeries({"top4", 0xFFFFFFFD, 1, 4}, error)) << error;
  // Four numbers from 0xFFFFFFFD would need 0x100000000, which does not fit in length 4. The call
  // is refused and Next is unchanged; three numbers do fit, and after them not even one more does.
  EXPECT_FALSE(store->Reserve("top4", 4, error));
  EXPECT_EQ(store->FindSeries("top4", error)->Next, 0xFFFFFFFDu);
  taken = store->Reserve("top4", 3, error);
  ASSERT_TRUE(taken) << error;
  EXPECT_EQ(taken->First, 0xFFFFFFFDu);
  EXPECT_FALSE(store->Reserve("top4", 1, error));

  // With step 0x10, the numbers 0xFF00 through 0xFFE0 in the top bits make 15. Next becomes
  // 0xFFFFFFFFFFFFFFF0, and two more would pass 64 bits. `taken->Length` reports the series length
  // 8, not the count.
  ASSERT_TRUE(store->CreateSeries({"wide", 0xFFFFFFFFFFFFFF00ull, 0x10, 8}, error)) << error;
  taken = store->Reserve("wide", 15, error);
  ASSERT_TRUE(taken) << error;
  EXPECT_EQ(taken->First, 0xFFFFFFFFFFFFFF00ull);
  EXPECT_EQ(taken->Length, 8);
  EXPECT_EQ(store->FindSeries("wide", error)->Next, 0xFFFFFFFFFFFFFFF0ull);
  EXPECT_FALSE(store->Reserve("wide", 2, error));
}

// The same fixture runs once per store kind; the "postgres" case skips itself when no cluster is
// set up.
INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values("postgres"));

using PostgresSchemaTest = StoreTest;

// A database whose tables live in a schema of its own, not in public: the
// store made there must open again on the next start.
TEST_P(PostgresSchemaTest, AStoreOutsideThePublicSchemaOpensAgain) {
  // These statements still run on the shared test database. `location_` is then switched to the
  // new database by replacing what follows the last '/', e.g. ".../records" becomes
  // ".../quorlin_own_schema".
  Exec("DROP DATABASE IF EXISTS quorlin_own_schema");
  Exec("CREATE DATABASE quorlin_own_schema");
  Exec("ALTER DATABASE quorlin_own_schema SET search_path = line_records");
  location_ = location_.substr(0, location_.rfind('/') + 1) + "quorlin_own_schema";
  // The schema is created after the switch, so it lands in the new database, where search_path
  // sends unqualified table names.
  Exec("CREATE SCHEMA line_records");
  // The second pass must open the store that the first pass created. The count query names the
  // schema outright so that it finds both rows.
  for (int start = 1; start <= 2; ++start) {
    auto store = Open();
    ASSERT_NE(store, nullptr) << "start " << start;
    store->Add(Attempt(start, ""));
    ASSERT_TRUE(store->Flush(10000));
  }
  Connection connection;
  std::string error;
  ASSERT_TRUE(connection.Open(Location(), error)) << error;
  QSqlQuery query(connection.Database());
  ASSERT_TRUE(query.exec("SELECT count(*) FROM line_records.chip_records"))
      << records::ErrorText(query.lastError());
  ASSERT_TRUE(query.next());
  EXPECT_EQ(query.value(0).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresSchemaTest, ::testing::Values("postgres"));

TEST(RecordLocationTest, PostgresUrlsAreTakenApartAndPasswordsRefused) {
  struct Case {
    const char* Text;
    bool Ok;
    const char* ErrorPart;
  };
  // No error text may contain "secret", so a refused password is never echoed back. For the
  // accepted case the empty ErrorPart always matches.
  for (const Case& c : {Case{"postgresql://line@db.example:5433/records", true, ""},
                        Case{"postgresql://line:secret@db/records", false, "PGPASSFILE"},
                        Case{"postgresql://line@db/records?sslmode=disable", false, "no options"},
                        Case{"postgresql://db/records", false, "a user"},
                        Case{"mysql://line@db/records", false, "file path or a postgresql"},
                        Case{"", false, "no record database"}}) {
    records::StoreLocation location;
    std::string error;
    EXPECT_EQ(records::ParseStoreLocation(c.Text, 3000, location, error), c.Ok) << c.Text;
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << c.Text << ": " << error;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  }
  records::StoreLocation location;
  std::string error;
  ASSERT_TRUE(
      records::ParseStoreLocation("postgresql://line@db.example:5433/records", 3000, location, error));
  EXPECT_EQ(location.Port, 5433);
  EXPECT_EQ(records::DescribeLocation(location), "PostgreSQL database records on db.example as line");
}

// A server that takes the connection and never answers, on a port of its own.
class DeadServer {
 public:
  DeadServer() {
    // The address's port stays 0, so the system picks a free one, which getsockname then reads
    // back. The socket listens but never accepts, so a client's connect completes but gets no
    // answer.
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 16), 0);
    socklen_t length = sizeof address;
    EXPECT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string error;
    EXPECT_TRUE(records::ParseStoreLocation(
        "postgresql://line@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/records", 2000,
        location_, error))
        << error;
  }
  ~DeadServer() { close(listener_); }
  const StoreLocation& Location() const { return location_; }
  // True once a client's connection waits to be taken, within timeoutMs.
  bool Connected(int timeoutMs) const {
    // On a listening socket, POLLIN means a connection is waiting to be accepted.
    pollfd waiting{listener_, POLLIN, 0};
    return poll(&waiting, 1, timeoutMs) == 1;
  }

 private:
  int listener_ = -1;
  StoreLocation location_;
};

// The writer waits out its connect timeout, the caller never does.
TEST(RecordLocationTest, ADeadServerNeverHoldsTheCallerBack) {
  const DeadServer server;
  const StoreLocation& location = server.Location();
  {
    // The writer is given room for 4 queued rows, the "holds four" of the comment below.
    records::RecordWriter writer(location, records::ThisProcess(), 4);
    auto before = std::chrono::steady_clock::now();
    writer.Insert(Attempt(1, ""), 1, true);
    auto took = std::chrono::steady_clock::now() - before;
    // The writer took the first row off the queue before it connected: from
    // now on it waits for the server, the queue holds four and the last five
    // are counted, not waited for.
    ASSERT_TRUE(server.Connected(30000));
    before = std::chrono::steady_clock::now();
    // Nine more rows: four fill the queue and five are counted as lost. All ten inserts together
    // must return well within a second.
    for (int k = 1; k < 10; ++k) writer.Insert(Attempt(1, ""), static_cast<AttemptId>(k + 1), true);
    took += std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_EQ(writer.Lost(), 5u);
    // A lost row is counted once: its end adds nothing.
    const uint64_t lost = writer.Lost();
    // Row 10 was one of the lost rows, so its end changes nothing, and Flush(0) fails while the
    // queue is stuck.
    writer.End(10, 0, "OK", "good", 1);
    EXPECT_EQ(writer.Lost(), lost);
    EXPECT_FALSE(writer.Flush(0));
  }
}

// Closing before the queue could be written counts the rows still queued.
TEST(RecordLocationTest, AClosingFlushThatCannotFinishCountsTheQueuedRows) {
  const DeadServer server;
  SqlRecordStore store(server.Location(), "S1", records::ThisProcess());
  // Three rows fit in the queue, so nothing is lost yet. Close with no time to wait then reports
  // all three as unwritten and sets `flushed` to false.
  for (int channel = 1; channel <= 3; ++channel) store.Started(Attempt(channel, ""));
  EXPECT_EQ(store.LostWrites(), 0u);
  bool flushed = true;
  EXPECT_EQ(store.Close(0, flushed), 3u);
  EXPECT_FALSE(flushed);
}

}  // namespace
}  // namespace quorlin

int main(int argc, char** argv) {
  // Qt's SQL classes need a QCoreApplication to exist before any database connection is made.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
