/*
 * Copies the thirteen checksum values of an AppState into a JSON object as flat fields named after
 * their AppState members.
 */
#include "checksum_json.h"

namespace quorlin::cli {

void AddChecksumFields(QJsonObject& out, const AppState& s) {
  // qint64 holds every 32-bit unsigned value, so sums above 0x7FFFFFFF come out as positive
  // numbers.
  out["FileCrc32"] = static_cast<qint64>(s.FileCrc32);
  out["FileAcc32"] = static_cast<qint64>(s.FileAcc32);
  out["ImageCrc32"] = static_cast<qint64>(s.ImageCrc32);
  out["ImageAcc32"] = static_cast<qint64>(s.ImageAcc32);
  out["BlankCrc32"] = static_cast<qint64>(s.BlankCrc32);
  out["MainCrc16"] = s.MainCrc16;
  out["MainAcc16"] = s.MainAcc16;
  out["InfoCrc16"] = s.InfoCrc16;
  out["InfoAcc16"] = s.InfoAcc16;
  out["BslCrc16"] = s.BslCrc16;
  out["BslAcc16"] = s.BslAcc16;
  out["NonmainCrc16"] = s.NonmainCrc16;
  out["NonmainAcc16"] = s.NonmainAcc16;
}

}  // namespace quorlin::cli
