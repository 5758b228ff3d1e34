#include "lock_policy_dialog.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace quorlin::ui {

LockPolicyDialog::LockPolicyDialog(ControlBinder& binder, RadioGroup& lockPolicy, QWidget* parent)
    : QDialog(parent) {
  setObjectName("TConfgiForm");
  setWindowTitle("Configuration Set");
  auto* group = new QGroupBox;
  group->setObjectName("RadioGrpLOCK");
  auto* buttons = new QButtonGroup(group);
  auto* column = new QVBoxLayout(group);
  for (int i = 0; i < static_cast<int>(lockPolicy.Items.size()); ++i) {
    auto* radio = new QRadioButton;
    buttons->addButton(radio, i);
    column->addWidget(radio);
  }
  binder.Bind(group, buttons, lockPolicy);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
}

}  // namespace quorlin::ui
