// A process of its own on a record store, for the tests that need several:
//   records_helper reserve DB SERIES COUNT   takes COUNT numbers one at a time, one per line on stdout
//   records_helper add DB COUNT              writes COUNT complete rows, then flushes

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "open_record_store.h"
#include "ops/production_records.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != (mode == "reserve" ? 5 : 4) || (mode != "reserve" && mode != "add")) {
    std::fprintf(stderr, "usage: records_helper reserve DB SERIES COUNT | add DB COUNT\n");
    return 2;
  }
  std::string error;
  const auto store = quorlin::OpenRecordStore({argv[2], "helper"}, error);
  if (!store) {
    std::fprintf(stderr, "records_helper: %s\n", error.c_str());
    return 1;
  }
  const int count = std::stoi(argv[mode == "reserve" ? 4 : 3]);
  for (int k = 0; k < count; ++k) {
    if (mode == "add") {
      quorlin::ChipRecord row;
      row.Channel = k % 10 + 1;
      row.Port = "/dev/ttyUSB" + std::to_string(k % 10);
      row.ChipName = "MSPM0G3507";
      row.ObjFileName = "a,\"b\".hex";
      row.Operation = "auto";
      row.ResultCode = 0;
      row.ResultText = "OK";
      row.Outcome = "good";
      store->Add(row);
      continue;
    }
    const auto reserved = store->Reserve(argv[3], 1, error);
    if (!reserved) {
      std::fprintf(stderr, "records_helper: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", quorlin::SerialNumberText(reserved->First, reserved->Length).c_str());
  }
  return store->Flush(10000) && store->LostWrites() == 0 ? 0 : 1;
}
