#pragma once
// The NONMAIN lock-policy dialog "Configuration Set": a radio group naming the
// SWD policy words. It is created with the main window, but no command opens
// it; the system itself writes only the open and the protected word.

#include <QDialog>

#include "control_binding.h"

namespace quorlin::ui {

class LockPolicyDialog : public QDialog {
 public:
  LockPolicyDialog(ControlBinder& binder, RadioGroup& lockPolicy, QWidget* parent);
};

}  // namespace quorlin::ui
