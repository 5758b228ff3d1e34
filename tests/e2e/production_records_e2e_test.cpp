// The production record on quorlin-sim programmers over pseudo-terminals: a
// row for every chip an operation works on, the numbers of a run or a
// download taken from a series at once, and every reserved number in a row.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <memory>

#include "app/startup.h"
#include "ops/chip_selection.h"
#include "cli_run.h"
#include "e2e_support.h"
#include "fake_record_store.h"
#include "ops/object_file_load.h"
#include "ops/engine_commands.h"
#include "ops/port_search.h"
#include "ops/standalone_download.h"
#include "state/text_format.h"

namespace quorlin::e2e {
namespace {

constexpr const char* kChip = "MSP430F149x";

bool AllIdle(const Context& ctx) {
  return std::none_of(ctx.channels.begin(), ctx.channels.end(), [](const Channel& ch) { return ch.Busy; });
}

bool PanelHas(const Context& ctx, const std::string& text) {
  const auto& lines = ctx.panel.Lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// count programmers found, the chip chosen and a file loaded, rows going to store.
class ProductionRecords : public ::testing::Test {
 protected:
  void Start(int count, const QStringList& simArguments) {
    sim = std::make_unique<SimProcess>(count, QStringList{"--chip", kChip} + simArguments);
    ASSERT_EQ(sim->Paths().size(), static_cast<size_t>(count));
    serial = std::make_unique<SerialContext>(sim->Dir());
    Context& ctx = *serial->ctx;
    ctx.records = &store;
    std::string error;
    ASSERT_TRUE(SelectChipByName(ctx, kChip, error)) << error;
    const std::string file = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
    ASSERT_EQ(LoadObjectFileAt(ctx, file, kReadPastBadLines).Result, ObjectFileLoad::Outcome::Loaded);
    BitBtnFindDevClick(ctx);
    ASSERT_TRUE(WaitFor([&] { return ctx.state.DevicesFound == count; }));
  }
  void TearDown() override {
    if (serial) serial->ctx->records = nullptr;
    serial.reset();
    if (sim) {
      EXPECT_EQ(sim->Stop(), 0);
    }
  }
  bool Run(void (*command)(Context&)) {
    command(*serial->ctx);
    return WaitFor([this] { return AllIdle(*serial->ctx); }, 30000);
  }
  void OnlineSerialNumbers() {
    Controls& c = serial->ctx->controls;
    c.CheckBoxSN.Checked = true;
    c.ChkBoxPCSN.Checked = true;
    c.AddrEdit.Text = "0xE000";
  }
  // A download's standalone numbers from series LINE-A, with the step given.
  void StandaloneSeriesNumbers(uint64_t step) {
    Context& ctx = *serial->ctx;
    ctx.serialSeries = "LINE-A";
    store.series.Step = step;
    ctx.controls.CheckBoxSN.Checked = true;
    ctx.controls.AddrEdit.Text = "0xE000";
  }
  void CountLimit(int chips) {
    serial->ctx->controls.CheckBoxCtrl.Checked = true;
    serial->ctx->controls.SpinEditNum.Value = chips;
  }

  FakeRecordStore store;
  QTemporaryDir dumps;  // outlives the simulator, which writes its last dump when it stops
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<SerialContext> serial;
};

TEST_F(ProductionRecords, EveryChipOfARunEndsItsOwnRowGoodFailedOrLost) {
  ASSERT_NO_FATAL_FAILURE(Start(4, {"--fail", "C3=erase:0x31", "--fault", "C4=vanish:2"}));
  Context& ctx = *serial->ctx;
  ASSERT_TRUE(Run(AutoProg1Click));

  ASSERT_EQ(store.rows.size(), 4u);
  EXPECT_EQ(store.unknownEnds, 0);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const ChipRecord& row = store.rows[k];
    EXPECT_EQ(row.Channel, k + 1);
    EXPECT_EQ(row.Port, sim->Paths()[k]);
    EXPECT_EQ(row.ChipName, kChip);
    EXPECT_EQ(row.ObjFileName, "msp430_f1.hex");
    EXPECT_EQ(row.FileCrc32, Format("0x%08X", ctx.state.FileCrc32));
    EXPECT_EQ(row.Project, "");
    EXPECT_EQ(row.Operation, "auto");
    EXPECT_EQ(row.SerialNumber, "");
    EXPECT_EQ(row.Programmer, "Quorlin V1.0");
  }
  EXPECT_EQ(store.rows[0].Outcome, "good");
  EXPECT_EQ(store.rows[0].ResultCode, 0);
  EXPECT_EQ(store.rows[1].Outcome, "good");
  EXPECT_EQ(store.rows[2].Outcome, "failed");
  EXPECT_EQ(store.rows[2].ResultCode, 0x31);
  EXPECT_EQ(store.rows[2].ResultText, "数据编程校验错误!");
  // The line hung up: no result code, the line that said so.
  EXPECT_EQ(store.rows[3].Outcome, "failed");
  EXPECT_EQ(store.rows[3].ResultCode, -1);
  EXPECT_NE(store.rows[3].ResultText.find("编程器已断开"), std::string::npos) << store.rows[3].ResultText;

  // A single-step command names its own operation; a programmed chip is not blank.
  ASSERT_TRUE(Run(SpdBtnBlankChkClick));
  ASSERT_EQ(store.rows.size(), 7u);
  EXPECT_EQ(store.rows[4].Operation, "blank");
  EXPECT_EQ(store.rows[4].Outcome, "failed");
  EXPECT_EQ(store.rows[4].ResultText, "Chip is not blank!");
  EXPECT_TRUE(store.reserved.empty());
}

TEST_F(ProductionRecords, ARunTakesTheNumbersOfAllItsChannelsFromTheSeriesInOneStep) {
  ASSERT_NO_FATAL_FAILURE(Start(3, {"--dump-dir", dumps.path()}));
  Context& ctx = *serial->ctx;
  ctx.serialSeries = "LINE-A";
  OnlineSerialNumbers();
  AutoProg1Click(ctx);
  // Reserved while the command started, never again while the replies come in.
  EXPECT_EQ(store.reserved, std::vector<uint32_t>{3});
  ASSERT_TRUE(WaitFor([&] { return AllIdle(ctx); }, 30000));
  EXPECT_EQ(store.reserved, std::vector<uint32_t>{3});

  ASSERT_EQ(store.rows.size(), 3u);
  const char* numbers[] = {"0x00005000", "0x00005003", "0x00005006"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(store.rows[k].SerialNumber, numbers[k]);
    EXPECT_EQ(store.rows[k].Outcome, "good");
  }
  // The chips hold them; the panel's own number stays where it was.
  ASSERT_TRUE(sim->Dump(dumps.path(), 3));
  const QByteArray main = ReadAll(QDir(dumps.path()).filePath("C3-main.bin"));
  const int at = 0xE000 - 0x1100;
  ASSERT_GE(main.size(), at + 4);
  EXPECT_EQ(main.mid(at, 4), QByteArray("\x06\x50\x00\x00", 4));
  EXPECT_EQ(ctx.controls.SNEdit.Text, "0x00000000");

  // The store cannot give numbers: nothing starts, and the panel says why.
  store.refusal = "database is locked";
  AutoProg1Click(ctx);
  EXPECT_TRUE(AllIdle(ctx));
  EXPECT_EQ(store.rows.size(), 3u);
  EXPECT_TRUE(PanelHas(ctx, "序列号系列LINE-A未能分配号码（database is locked），操作未开始！"));
  ctx.records = nullptr;
  AutoProg1Click(ctx);
  EXPECT_TRUE(AllIdle(ctx));
  EXPECT_TRUE(PanelHas(ctx, "生产记录数据库未打开"));
}

TEST_F(ProductionRecords, StandaloneChipsGetTheInterleavedNumbersOfOneReservation) {
  ASSERT_NO_FATAL_FAILURE(
      Start(2, {"--standalone", "C1=OK,NG,OK", "--standalone", "C2=OK", "--standalone-interval-ms", "5"}));
  Context& ctx = *serial->ctx;
  StandaloneSeriesNumbers(1);

  // The count limit decides how many numbers a download takes: required.
  SpdBtnDownLoadClick(ctx);
  EXPECT_TRUE(AllIdle(ctx));
  EXPECT_TRUE(store.reserved.empty());
  EXPECT_TRUE(PanelHas(ctx, "使用序列号系列下载时必须限制烧写总数量，下载未开始！"));

  CountLimit(2);
  ASSERT_TRUE(Run(SpdBtnDownLoadClick));
  EXPECT_EQ(store.reserved, std::vector<uint32_t>{4});
  EXPECT_TRUE(store.RowsOf("download").empty());
  ASSERT_TRUE(WaitFor([&] { return store.RowsOf("standalone").size() == 4; }, 10000));

  // C1: its first number, a failed chip without one, its second number; C2 its first.
  const auto rows = store.RowsOf("standalone");
  const auto row = [&](int channel, int nth) {
    std::vector<ChipRecord> of;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(of),
                 [&](const ChipRecord& r) { return r.Channel == channel; });
    return nth < static_cast<int>(of.size()) ? of[nth] : ChipRecord{};
  };
  EXPECT_EQ(row(1, 0).SerialNumber, "0x00005000");
  EXPECT_EQ(row(1, 0).Outcome, "good");
  EXPECT_EQ(row(1, 1).SerialNumber, "");
  EXPECT_EQ(row(1, 1).Outcome, "failed");
  EXPECT_EQ(row(1, 1).ResultCode, 0x31);
  EXPECT_EQ(row(1, 2).SerialNumber, "0x00005002");
  EXPECT_EQ(row(2, 0).SerialNumber, "0x00005001");
  EXPECT_EQ(row(2, 0).Programmer, "Quorlin V1.0");

  // C2's second number was never reported: it ends interrupted when the station closes.
  FormClose(ctx);
  const auto after = store.RowsOf("standalone");
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after.back().Channel, 2);
  EXPECT_EQ(after.back().SerialNumber, "0x00005003");
  EXPECT_EQ(after.back().Outcome, "interrupted");
}

TEST_F(ProductionRecords, TheNumbersOfAFailedDownloadEndInFailedRows) {
  ASSERT_NO_FATAL_FAILURE(Start(2, {"--fail", "C2=download:0x31"}));
  StandaloneSeriesNumbers(1);
  CountLimit(2);
  ASSERT_TRUE(Run(SpdBtnDownLoadClick));
  EXPECT_EQ(store.reserved, std::vector<uint32_t>{4});
  // C2 never got its share: both of its numbers are in rows, failed.
  const auto rows = store.RowsOf("standalone");
  ASSERT_EQ(rows.size(), 2u);
  for (const ChipRecord& row : rows) {
    EXPECT_EQ(row.Channel, 2);
    EXPECT_EQ(row.Outcome, "failed");
  }
  EXPECT_EQ(rows[0].SerialNumber, "0x00005001");
  EXPECT_EQ(rows[1].SerialNumber, "0x00005003");
}

TEST_F(ProductionRecords, AStepTooWideForTheDownloadBlockRefusesTheDownloadBeforeTakingANumber) {
  ASSERT_NO_FATAL_FAILURE(Start(2, {}));
  Context& ctx = *serial->ctx;
  // Two programmers interleave with a step of 2 x 40000, past the block's 16 bits.
  StandaloneSeriesNumbers(40000);
  CountLimit(2);
  SpdBtnDownLoadClick(ctx);
  EXPECT_TRUE(AllIdle(ctx));
  EXPECT_EQ(ctx.channels[0].StepState, StepCode::Idle);
  EXPECT_EQ(ctx.channels[1].StepState, StepCode::Idle);
  EXPECT_TRUE(PanelHas(ctx, "序列号系列的步长40000乘以编程器数2超出下载块的16位步长，下载已取消！"));
  // The series was read, not drawn from: no number is spent, so no row either.
  EXPECT_TRUE(store.reserved.empty());
  EXPECT_EQ(store.series.Next, 0x5000u);
  EXPECT_TRUE(store.RowsOf("standalone").empty());

  // A series that is missing or cannot be read refuses the same way, taking nothing.
  store.series.Step = 32767;
  ctx.serialSeries = "LINE-B";
  SpdBtnDownLoadClick(ctx);
  EXPECT_TRUE(PanelHas(ctx, "序列号系列LINE-B未能分配号码（没有这个序列号系列），操作未开始！"));
  ctx.serialSeries = "LINE-A";
  store.refusal = "database is locked";
  SpdBtnDownLoadClick(ctx);
  EXPECT_TRUE(PanelHas(ctx, "序列号系列LINE-A未能分配号码（database is locked），操作未开始！"));
  EXPECT_TRUE(AllIdle(ctx));
  EXPECT_TRUE(store.reserved.empty());

  // 2 x 32767 fits: the download goes ahead on both programmers with the numbers taken.
  store.refusal.clear();
  ASSERT_TRUE(Run(SpdBtnDownLoadClick));
  EXPECT_EQ(store.reserved, std::vector<uint32_t>{4});
  EXPECT_EQ(ctx.state.DownloadsDone, 2);
  EXPECT_EQ(ctx.state.SnStep, 32767);
  // No chip reported: the programmers' numbers end interrupted when the station closes.
  FormClose(ctx);
  const auto rows = store.RowsOf("standalone");
  ASSERT_EQ(rows.size(), 4u);
  const char* numbers[] = {"0x00005000", "0x00014FFE", "0x0000CFFF", "0x0001CFFD"};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(rows[n].Channel, 1 + n / 2);
    EXPECT_EQ(rows[n].SerialNumber, numbers[n]);
    EXPECT_EQ(rows[n].Outcome, "interrupted");
  }
}

}  // namespace
}  // namespace quorlin::e2e
