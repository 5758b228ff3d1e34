#pragma once
// The checksums of the loaded image as every command reports them: flat
// fields of the command's JSON object, under the same names everywhere.

#include <QJsonObject>

#include "state/app_state.h"

namespace quorlin::cli {

void AddChecksumFields(QJsonObject& out, const AppState& s);

}  // namespace quorlin::cli
