/*
 * Turns an AppState into one flat JSON object: ChipName as text, and each pair from
 * ChipFieldValues as an integer under its own name.
 */
#include "chip_json.h"

#include <QString>

#include "chips/chip_fields.h"

namespace quorlin::cli {

QJsonObject ChipJson(const AppState& state) {
  QJsonObject out;
  out["ChipName"] = QString::fromStdString(state.ChipName);
  for (const ChipFieldValue& field : ChipFieldValues(state))
    out[QString::fromUtf8(field.Name.data(), static_cast<qsizetype>(field.Name.size()))] =
        static_cast<qint64>(field.Value);
  return out;
}

}  // namespace quorlin::cli
