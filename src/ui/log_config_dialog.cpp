/*
 * Runs the log configuration dialog modally, with its own binder over ctx.controls.LogCfg. Each
 * click is sent to the matching core rule, and then only what changed is shown again.
 * LogCfgFormShow fills the record before the first Render, and LogCfgFormClose runs after exec,
 * however the dialog ended. The binder and the widgets exist only for this call.
 */
#include "log_config_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/log_config.h"
#include "control_binding.h"
#include "state/context.h"

namespace quorlin::ui {

void ShowLogConfigDialog(Context& ctx, QWidget* parent) {
  LogCfgForm& form = ctx.controls.LogCfg;
  ControlBinder binder;
  QDialog dialog(parent);
  dialog.setObjectName("LogCfgForm");
  dialog.setWindowTitle(QString::fromStdString(form.Caption));
  auto* layout = new QVBoxLayout(&dialog);

  auto* logBox = new QCheckBox;
  binder.Bind(logBox, form.CheckBoxLog);
  layout->addWidget(logBox);
  // MakeRadioGroupBox fills this in, so the creation choice can run its rule on a click. The
  // modification group has no rule, and its choice reaches the record only through its binding.
  QButtonGroup* createButtons = nullptr;
  layout->addWidget(MakeRadioGroupBox(binder, form.RadioGrpCreat, Qt::Vertical, &createButtons));
  layout->addWidget(MakeRadioGroupBox(binder, form.RadioGrpMod, Qt::Vertical));
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel;
  auto* nameEdit = new QLineEdit;
  nameEdit->setObjectName("EditLogName");
  auto* browse = new QPushButton;
  binder.Bind(nameLabel, form.LabelLogName);
  binder.Bind(nameEdit, form.EditLogName);
  binder.Bind(browse, form.SpeedButtonOP);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(nameEdit, 1);
  nameRow->addWidget(browse);
  layout->addLayout(nameRow);
  auto* ok = new QPushButton;
  ok->setObjectName("LogCfgOK");
  binder.Bind(ok, form.OK);
  layout->addWidget(ok, 0, Qt::AlignRight);

  // Each click runs its rule on the record, then shows what the rule changed.
  auto run = [&](void (*rule)(Context&)) {
    rule(ctx);
    binder.Render();
  };
  QObject::connect(logBox, &QCheckBox::clicked, &dialog, [&] { run(CheckBoxLogClick); });
  QObject::connect(createButtons, &QButtonGroup::idClicked, &dialog, [&] { run(RadioGrpCreatClick); });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] { run(SpeedButtonOPClick); });
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    // Only an accepted OK closes the dialog. A refusal shows what the rule changed and sends the
    // focus back to the name field.
    if (LogCfgOKClick(ctx)) {
      dialog.accept();
      return;
    }
    binder.Render();
    nameEdit->setFocus();
  });

  LogCfgFormShow(ctx);
  binder.Render();
  dialog.exec();
  // Runs after exec returns, whether OK was accepted or the window was closed.
  LogCfgFormClose(ctx);
}

}  // namespace quorlin::ui
