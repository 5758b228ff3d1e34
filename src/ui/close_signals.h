#pragma once
// SIGTERM, SIGINT and SIGHUP close the window as its close button does: the
// ports close, the logs get their final names and the folder lock goes.

class QWidget;

namespace quorlin::ui {

// From now on the three signals close window instead of killing the process.
void CloseOnStopSignals(QWidget* window);

}  // namespace quorlin::ui
