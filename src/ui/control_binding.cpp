/*
 * Connects each kind of widget to its record type. A Qt signal writes the operator's change into
 * the record, and a Watch renderer copies the record back into the widget when Render finds it
 * changed. Setters run under a QSignalBlocker wherever the widget would otherwise send the value
 * back through the same signal. The binder keeps references to the record objects and the widgets,
 * so all of them must outlive it, or at least its last Render.
 */
#include "control_binding.h"

#include <QBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace quorlin::ui {

namespace {
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
}  // namespace

// Red gives the red bar; every other value gives the blue one.
QColor GaugeBarColour(GaugeColour colour) {
  return colour == GaugeColour::Red ? QColor(0xD0, 0x30, 0x30) : QColor(0x20, 0x50, 0xD0);
}

void ControlBinder::Bind(QAction* toolBarSlot, QAbstractButton* widget, Button& control) {
  // The widget's own watcher and the slot's watcher are two renderers on the same control, and
  // Render runs them in the order they were bound. A widget placed on a tool bar is shown and
  // hidden through the action that addWidget returned.
  Bind(widget, control);
  // A change of the slot sets its widget's enabled state to the slot's, so
  // the slot carries both.
  Watch<Button>(control, [toolBarSlot](const Button& c) {
    toolBarSlot->setEnabled(c.Enabled);
    toolBarSlot->setVisible(c.Visible);
  });
}

void ControlBinder::Bind(QAbstractButton* widget, Button& control) {
  Watch<Button>(control, [widget](const Button& c) {
    widget->setText(Q(c.Text));
    widget->setToolTip(Q(c.Hint));
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
}

// Check boxes and radio buttons carry the same properties.
template <typename Checkable>
void ControlBinder::BindCheckable(QAbstractButton* widget, Checkable& control) {
  // toggled also fires when the program changes the state, which is why the renderer below blocks
  // the widget's signals while it sets Checked.
  QObject::connect(widget, &QAbstractButton::toggled, widget, [&control](bool on) { control.Checked = on; });
  Watch<Checkable>(control, [widget](const Checkable& c) {
    const QSignalBlocker block(widget);
    widget->setText(Q(c.Text));
    widget->setChecked(c.Checked);
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
}

void ControlBinder::Bind(QAbstractButton* widget, CheckBox& control) {
  BindCheckable(widget, control);
}
void ControlBinder::Bind(QAbstractButton* widget, RadioButton& control) {
  BindCheckable(widget, control);
}

void ControlBinder::Bind(QSpinBox* widget, SpinEdit& control) {
  // valueChanged also fires on setValue and on a range clamp, so the renderer blocks it; otherwise
  // showing the record would write a clamped value back.
  QObject::connect(widget, &QSpinBox::valueChanged, widget, [&control](int value) { control.Value = value; });
  Watch<SpinEdit>(control, [widget](const SpinEdit& c) {
    const QSignalBlocker block(widget);
    // The range is set before the value. With an old range of 0 to 10 and a new one of 0 to 100,
    // setting 50 first would clamp it to 10.
    widget->setRange(c.MinValue, c.MaxValue);
    widget->setSingleStep(c.Increment);
    widget->setValue(c.Value);
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
}

void ControlBinder::Bind(QLineEdit* widget, Edit& control) {
  // textEdited fires only when the operator types, not on setText, so showing the record never
  // writes back into it.
  QObject::connect(widget, &QLineEdit::textEdited, widget,
                   [&control](const QString& text) { control.Text = text.toStdString(); });
  Watch<Edit>(control, [widget](const Edit& c) {
    const QSignalBlocker block(widget);
    // A MaxLength of zero or less leaves the widget's own limit.
    if (c.MaxLength > 0) widget->setMaxLength(c.MaxLength);
    // The text is set only when it differs, because setText puts the cursor at the end while the
    // operator may still be typing.
    if (widget->text() != Q(c.Text)) widget->setText(Q(c.Text));
    widget->setReadOnly(c.ReadOnly);
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
}

void ControlBinder::Bind(QComboBox* widget, ComboBox& control) {
  // The index and the text are taken together; an index of -1 after a clear gives empty text.
  QObject::connect(widget, &QComboBox::currentIndexChanged, widget, [widget, &control](int index) {
    control.ItemIndex = index;
    control.Text = widget->currentText().toStdString();
  });
  Watch<ComboBox>(control, [widget](const ComboBox& c) {
    const QSignalBlocker block(widget);
    QStringList items;
    for (const std::string& item : c.Items) items << Q(item);
    QStringList shown;
    for (int i = 0; i < widget->count(); ++i) shown << widget->itemText(i);
    // The items are replaced only when the list differs. The current index is then set from the
    // record either way.
    if (shown != items) {
      widget->clear();
      widget->addItems(items);
    }
    widget->setCurrentIndex(c.ItemIndex);
    // With no item chosen (index -1), the record's Text shows as the placeholder.
    if (c.ItemIndex < 0) widget->setPlaceholderText(Q(c.Text));
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
}

void ControlBinder::Bind(QGroupBox* widget, QButtonGroup* buttons, RadioGroup& control) {
  // Button ids are item indexes, so the checked id is the chosen item. The toggle-off of the
  // button that was checked before is ignored.
  QObject::connect(buttons, &QButtonGroup::idToggled, widget, [&control](int id, bool on) {
    if (on) control.ItemIndex = id;
  });
  Watch<RadioGroup>(control, [widget, buttons](const RadioGroup& c) {
    const QSignalBlocker block(buttons);
    widget->setTitle(Q(c.Caption));
    for (size_t i = 0; i < c.Items.size(); ++i) {
      QAbstractButton* button = buttons->button(static_cast<int>(i));
      // An item with no button, for example one added after the box was built, is skipped.
      if (button == nullptr) continue;
      const QSignalBlocker blockButton(button);
      button->setText(Q(c.Items[i]));
      button->setChecked(static_cast<int>(i) == c.ItemIndex);
    }
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
}

void ControlBinder::Bind(QLabel* widget, Label& control) {
  Watch<Label>(control, [widget](const Label& c) {
    widget->setText(Q(c.Text));
    widget->setVisible(c.Visible);
  });
}

void ControlBinder::Bind(QProgressBar* widget, Gauge& control) {
  Watch<Gauge>(control, [widget](const Gauge& c) {
    // A maximum of zero or less becomes 1, so the bar always has a real range, and the position is
    // clamped into it. For example, Position 150 with MaxValue 100 shows as 100.
    widget->setMaximum(c.MaxValue > 0 ? c.MaxValue : 1);
    widget->setValue(std::clamp(c.Position, 0, widget->maximum()));
    widget->setVisible(c.Visible);
    widget->setEnabled(c.Enabled);
  });
  // The bar is the palette's highlight; the percentage is drawn white over
  // the filled part and black over the rest, readable on both.
  Watch<GaugeColour>(control.Colour, [widget](GaugeColour colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Highlight, GaugeBarColour(colour));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
  });
}

void ControlBinder::Bind(QAction* action, MenuItem& control) {
  Watch<MenuItem>(control, [action](const MenuItem& c) {
    action->setText(Q(c.Caption));
    action->setVisible(c.Visible);
    action->setEnabled(c.Enabled);
  });
}

// Each renderer compares the record with its own last copy. The first Render has no copy, so it
// shows every bound control.
void ControlBinder::Render() {
  for (const auto& render : renderers_) render();
}

QGroupBox* MakeRadioGroupBox(ControlBinder& binder, RadioGroup& control, Qt::Orientation orientation,
                             QButtonGroup** buttons) {
  auto* box = new QGroupBox;
  auto* group = new QButtonGroup(box);
  auto* layout =
      new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, box);
  // One button per item is made at build time, with the item's index as its id. Bind's idToggled
  // and button(i) depend on this.
  for (int i = 0; i < static_cast<int>(control.Items.size()); ++i) {
    auto* radio = new QRadioButton;
    group->addButton(radio, i);
    layout->addWidget(radio);
  }
  binder.Bind(box, group, control);
  // buttons is optional; passing nullptr just skips handing back the group.
  if (buttons != nullptr) *buttons = group;
  return box;
}

}  // namespace quorlin::ui
