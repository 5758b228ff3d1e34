/*
 * Builds a dialog holding one vertical radio group, bound through the window's binder to the
 * lock-policy record it is given; nothing here shows it.
 */
#include "lock_policy_dialog.h"

#include <QVBoxLayout>

namespace quorlin::ui {

LockPolicyDialog::LockPolicyDialog(ControlBinder& binder, RadioGroup& lockPolicy, QWidget* parent)
    : QDialog(parent) {
  setObjectName("TConfgiForm");
  setWindowTitle("Configuration Set");
  QGroupBox* group = MakeRadioGroupBox(binder, lockPolicy, Qt::Vertical);
  group->setObjectName("RadioGrpLOCK");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
}

}  // namespace quorlin::ui
