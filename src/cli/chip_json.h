#pragma once
// The chip parameters of AppState as one JSON object: ChipName and every
// numeric chip field under its own name. Shared by the commands that show them.

#include <QJsonObject>

#include "state/app_state.h"

namespace quorlin::cli {

QJsonObject ChipJson(const AppState& state);

}  // namespace quorlin::cli
