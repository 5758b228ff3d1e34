#pragma once
// Two-way binding between Qt widgets and the Controls record: the operator's
// edits are written into the record at once, and Render() shows again only
// the controls whose record changed since they were last shown.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <functional>
#include <optional>
#include <vector>

#include "state/controls.h"

namespace quorlin::ui {

// The colour of a progress gauge's bar.
QColor GaugeBarColour(GaugeColour colour);

class ControlBinder {
 public:
  void Bind(QAbstractButton* widget, Button& control);
  // A button on a tool bar is shown, hidden, enabled and disabled through its
  // slot's action.
  void Bind(QAction* toolBarSlot, QAbstractButton* widget, Button& control);
  void Bind(QAbstractButton* widget, CheckBox& control);
  void Bind(QAbstractButton* widget, RadioButton& control);
  void Bind(QSpinBox* widget, SpinEdit& control);
  void Bind(QLineEdit* widget, Edit& control);
  void Bind(QComboBox* widget, ComboBox& control);
  void Bind(QGroupBox* widget, QButtonGroup* buttons, RadioGroup& control);
  void Bind(QLabel* widget, Label& control);
  void Bind(QProgressBar* widget, Gauge& control);
  void Bind(QAction* action, MenuItem& control);
  // Any other piece of the record: show(value) runs when value changed.
  template <typename Value>
  void Watch(const Value& value, std::function<void(const Value&)> show) {
    renderers_.push_back([&value, show = std::move(show), last = std::optional<Value>()]() mutable {
      if (last && *last == value) return;
      last = value;
      show(value);
    });
  }
  void Render();

 private:
  template <typename Checkable>
  void BindCheckable(QAbstractButton* widget, Checkable& control);

  std::vector<std::function<void()>> renderers_;
};

// A group box of radio buttons, one per item of the record, bound to it; its
// button group in buttons when asked for.
QGroupBox* MakeRadioGroupBox(ControlBinder& binder, RadioGroup& control, Qt::Orientation orientation,
                             QButtonGroup** buttons = nullptr);

}  // namespace quorlin::ui
