#include "control_binding.h"

#include <QSignalBlocker>

namespace quorlin::ui {

namespace {
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
}  // namespace

void ControlBinder::Bind(QAction* toolBarSlot, QAbstractButton* widget, Button& control) {
  Bind(widget, control);
  renderers_.push_back([toolBarSlot, &control] { toolBarSlot->setVisible(control.Visible); });
}

void ControlBinder::Bind(QAbstractButton* widget, Button& control) {
  renderers_.push_back([widget, &control] {
    widget->setText(Q(control.Text));
    widget->setToolTip(Q(control.Hint));
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
  });
}

// Check boxes and radio buttons carry the same four properties.
template <typename Checkable>
void ControlBinder::BindCheckable(QAbstractButton* widget, Checkable& control) {
  QObject::connect(widget, &QAbstractButton::toggled, widget, [&control](bool on) { control.Checked = on; });
  renderers_.push_back([widget, &control] {
    const QSignalBlocker block(widget);
    widget->setText(Q(control.Text));
    widget->setChecked(control.Checked);
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
  });
}

void ControlBinder::Bind(QAbstractButton* widget, CheckBox& control) {
  BindCheckable(widget, control);
}
void ControlBinder::Bind(QAbstractButton* widget, RadioButton& control) {
  BindCheckable(widget, control);
}

void ControlBinder::Bind(QSpinBox* widget, SpinEdit& control) {
  QObject::connect(widget, &QSpinBox::valueChanged, widget, [&control](int value) { control.Value = value; });
  renderers_.push_back([widget, &control] {
    const QSignalBlocker block(widget);
    widget->setRange(control.MinValue, control.MaxValue);
    widget->setSingleStep(control.Increment);
    widget->setValue(control.Value);
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
  });
}

void ControlBinder::Bind(QLineEdit* widget, Edit& control) {
  QObject::connect(widget, &QLineEdit::textEdited, widget,
                   [&control](const QString& text) { control.Text = text.toStdString(); });
  renderers_.push_back([widget, &control] {
    const QSignalBlocker block(widget);
    if (control.MaxLength > 0) widget->setMaxLength(control.MaxLength);
    if (widget->text() != Q(control.Text)) widget->setText(Q(control.Text));
    widget->setReadOnly(control.ReadOnly);
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
  });
}

void ControlBinder::Bind(QComboBox* widget, ComboBox& control) {
  QObject::connect(widget, &QComboBox::currentIndexChanged, widget, [widget, &control](int index) {
    control.ItemIndex = index;
    control.Text = widget->currentText().toStdString();
  });
  renderers_.push_back([widget, &control] {
    const QSignalBlocker block(widget);
    QStringList items;
    for (const std::string& item : control.Items) items << Q(item);
    QStringList shown;
    for (int i = 0; i < widget->count(); ++i) shown << widget->itemText(i);
    if (shown != items) {
      widget->clear();
      widget->addItems(items);
    }
    widget->setCurrentIndex(control.ItemIndex);
    if (control.ItemIndex < 0) widget->setPlaceholderText(Q(control.Text));
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
  });
}

void ControlBinder::Bind(QGroupBox* widget, QButtonGroup* buttons, RadioGroup& control) {
  QObject::connect(buttons, &QButtonGroup::idToggled, widget, [&control](int id, bool on) {
    if (on) control.ItemIndex = id;
  });
  renderers_.push_back([widget, buttons, &control] {
    const QSignalBlocker block(buttons);
    widget->setTitle(Q(control.Caption));
    for (size_t i = 0; i < control.Items.size(); ++i) {
      QAbstractButton* button = buttons->button(static_cast<int>(i));
      if (button == nullptr) continue;
      const QSignalBlocker blockButton(button);
      button->setText(Q(control.Items[i]));
      button->setChecked(static_cast<int>(i) == control.ItemIndex);
    }
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
  });
}

void ControlBinder::Bind(QLabel* widget, Label& control) {
  renderers_.push_back([widget, &control] {
    widget->setText(Q(control.Text));
    widget->setVisible(control.Visible);
  });
}

void ControlBinder::Bind(QProgressBar* widget, Gauge& control) {
  renderers_.push_back([widget, &control] {
    widget->setMaximum(control.MaxValue > 0 ? control.MaxValue : 1);
    widget->setValue(std::clamp(control.Position, 0, widget->maximum()));
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
    widget->setStyleSheet(control.Colour == GaugeColour::Red
                              ? "QProgressBar::chunk { background: #d03030; }"
                              : "QProgressBar::chunk { background: #2050d0; }");
  });
}

void ControlBinder::RenderAll() {
  for (const auto& render : renderers_) render();
}

}  // namespace quorlin::ui
