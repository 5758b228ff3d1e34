// Production records as CSV: the columns of the records command, one line a
// row with CR LF, and a field quoted only when it holds a separator, a quote
// or a line break.

#include <gtest/gtest.h>

#include "log/record_csv.h"

namespace quorlin {
namespace {

TEST(RecordCsv, HeaderThenOneQuotedWhereNeededLinePerRow) {
  ChipRecord row;
  row.Time = "2026-12-13T08:00:00.000Z";
  row.Station = "line 1";
  row.Channel = 3;
  row.Port = "/dev/ttyUSB2";
  row.Programmer = "Quorlin V1.0";
  row.ChipName = "MSP430F149x";
  row.ObjFileName = "a,b.hex";
  row.FileCrc32 = "0x0000ABCD";
  row.Operation = "auto";
  row.SerialNumber = "0x00005000";
  row.ResultCode = 49;
  row.ResultText = "said \"no\"\r\nthen stopped";
  row.Outcome = "failed";
  row.DurationMs = 1234;
  EXPECT_EQ(RecordsCsv({row}),
            "Time,Station,Channel,Port,Programmer,ChipName,ObjFileName,FileCrc32,Project,Operation,SerialNumber,"
            "ResultCode,ResultText,Outcome,DurationMs\r\n"
            "2026-12-13T08:00:00.000Z,line 1,3,/dev/ttyUSB2,Quorlin V1.0,MSP430F149x,\"a,b.hex\",0x0000ABCD,,auto,"
            "0x00005000,49,\"said \"\"no\"\"\r\nthen stopped\",failed,1234\r\n");
  EXPECT_EQ(RecordFields(row).size(), RecordColumns().size());
}

}  // namespace
}  // namespace quorlin
