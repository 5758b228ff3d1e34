#pragma once
// The modal log configuration dialog over Controls::LogCfg: every click goes
// to the core's dialog rules, and every close rewrites the configuration file.

class QWidget;

namespace quorlin {
struct Context;
}

namespace quorlin::ui {

// ConfigLogFile1: shows the dialog until OK is accepted or it is closed.
void ShowLogConfigDialog(Context& ctx, QWidget* parent);

}  // namespace quorlin::ui
