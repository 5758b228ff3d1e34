// The window's own dialogs, driven as the operator drives them: the real Qt
// dialogs open, a timer fills them in and closes them with OK or Cancel.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/log_config.h"
#include "qt_prompter.h"
#include "quorlin_version.h"
#include "seams/memory_serial_port.h"
#include "window_fixture.h"

namespace quorlin::ui {
namespace {

// The window's real text and read-address dialogs; boxes, file and chip
// dialogs answered from the script so that nothing else waits for a click.
class DialogPrompter : public ScriptedPrompter {
 public:
  QtPrompter real;
  std::optional<std::string> EnterText(const TextEntryRequest& request) override {
    return real.EnterText(request);
  }
  ReadAddressAnswer AskReadAddress(const ReadAddressRequest& request) override {
    return real.AskReadAddress(request);
  }
};

struct DialogWindow : TestWindow<DialogPrompter> {
  DialogWindow() {
    prompter.real.SetParent(window.get());
    EXPECT_TRUE(Activate());
    EXPECT_TRUE(WaitForStartup());
  }
};

// Runs fill on the modal dialog that the next command opens, then closes it.
// Whatever happens, the dialog is closed, so a failing check never hangs the run.
void OnNextDialog(std::function<void(QDialog&)> fill, bool* opened = nullptr) {
  QTimer::singleShot(0, [fill = std::move(fill), opened] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (opened != nullptr) *opened = dialog != nullptr;
    if (dialog == nullptr) return;
    fill(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

QPushButton* ButtonOf(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text().remove('&') == text) return button;
  return nullptr;
}

// A button box's standard button, whatever the language in force calls it.
QPushButton* StandardButton(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog.findChild<QDialogButtonBox*>();
  return box != nullptr ? box->button(which) : nullptr;
}

void ClickOk(QDialog& dialog) {
  QPushButton* ok = StandardButton(dialog, QDialogButtonBox::Ok);
  if (ok == nullptr) ok = ButtonOf(dialog, "OK");
  ASSERT_NE(ok, nullptr);
  ok->click();
}

// A save dialog adds a real extension to a name typed without one, never "*.bin".
TEST(Dialogs, TheDefaultSuffixIsTheFirstExtensionOfTheList) {
  const std::pair<const char*, const char*> cases[] = {
      {"*.bin", "bin"}, {"*.Hex;*.S19;*.MOT", "Hex"}, {"POV", "POV"}, {"*.log", "log"}, {"", ""}, {"*.*", ""}};
  for (const auto& [extensions, suffix] : cases) EXPECT_EQ(DefaultSuffix(extensions), suffix) << extensions;
}

TEST(Dialogs, LockPolicyDialogExistsHiddenWithItsPolicyWords) {
  DialogWindow w;
  auto* dialog = w.window->findChild<QDialog*>("TConfgiForm");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Configuration Set");
  EXPECT_FALSE(dialog->isVisible());
  auto* group = dialog->findChild<QGroupBox*>("RadioGrpLOCK");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "SWD Lock Polic");
  QStringList items;
  for (QRadioButton* radio : group->findChildren<QRadioButton*>()) items << radio->text();
  EXPECT_EQ(items,
            QStringList({"AABB : Access Enabled", "5566 : Access Disabled", "CCDD : Password Access"}));
  EXPECT_TRUE(group->findChildren<QRadioButton*>().front()->isChecked());
  // Its button on the main window stays hidden.
  for (QAbstractButton* button : w.window->findChildren<QAbstractButton*>()) {
    if (button->text() == "Configuration SET") {
      EXPECT_FALSE(button->isVisible());
    }
  }
}

TEST(Dialogs, ReadAddressOkSendsTheRangeAndCancelSendsNothing) {
  DialogWindow w;
  w.ChooseChip("MSP430F149x");
  std::string error;
  auto& port = static_cast<MemorySerialPort&>(*w.ctx->ports[0]);
  ASSERT_TRUE(port.Open(error)) << error;
  w.ctx->channels[0].Connected = 1;
  QAction* read = w.MenuAction("读指定地址数据");
  ASSERT_NE(read, nullptr);

  bool opened = false;
  OnNextDialog(
      [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Specify Read Address");
        auto* address = dialog.findChild<QLineEdit*>("EditAddr");
        auto* length = dialog.findChild<QSpinBox*>("SpinEditRD");
        ASSERT_TRUE(address != nullptr && length != nullptr);
        EXPECT_EQ(address->text(), "0x00000000");
        EXPECT_EQ(length->maximum(), 1024);
        EXPECT_EQ(length->value(), 16);  // the first use shows the lowest length
        address->setText("0x1234");
        length->setValue(64);
        ClickOk(dialog);
      },
      &opened);
  read->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(w.ctx->state.ReadAddress, 0x1230u);
  EXPECT_EQ(w.ctx->state.ReadLength, 64);
  EXPECT_EQ(w.ctx->channels[0].StepState, StepCode::ReadAddress);
  EXPECT_FALSE(port.TakeSent().empty());

  // The next time the dialog opens on the range read last; Escape closes it
  // and nothing goes out.
  w.ctx->channels[0].StepState = kStepIdle;
  w.ctx->channels[0].Busy = 0;
  OnNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QLineEdit*>("EditAddr")->text(), "0x00001230");
    EXPECT_EQ(dialog.findChild<QSpinBox*>("SpinEditRD")->value(), 64);
    dialog.findChild<QLineEdit*>("EditAddr")->setText("0x8000");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  read->trigger();
  EXPECT_EQ(w.ctx->state.ReadAddress, 0x1230u);
  EXPECT_EQ(w.ctx->channels[0].StepState, kStepIdle);
  EXPECT_TRUE(port.TakeSent().empty());
}

TEST(Dialogs, HexAndTextEntryChangeTheSelectedBytesOnOkOnly) {
  DialogWindow w;
  w.ChooseChip("MSP430F149x");  // information flash 0x1000 to 0x10FF
  w.LoadFile("app.txt", "@1000\r\n11 22 33\r\nq\r\n");
  ASSERT_EQ(w.ctx->state.ImageLoaded, 1);
  w.SelectInfoCell(0, 2);  // byte 0x1001
  QTableView* info = w.window->Grid(ChipPage::InfoFlash);
  const auto cell = [&](int column) { return info->model()->index(0, column).data().toString(); };

  struct Case {
    const char* item;
    const char* typed;  // nullptr: Cancel
    std::array<uint8_t, 3> bytes;
  };
  const Case cases[] = {
      {"&Edit One Byte", "$1A5", {0x11, 0xA5, 0x33}},
      {"&Edit One Byte", nullptr, {0x11, 0xA5, 0x33}},
      {"&Fill with string", "AB", {0x11, 'A', 'B'}},
      {"&Fill with string", nullptr, {0x11, 'A', 'B'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.typed ? std::string(" ") + c.typed : " cancelled"));
    QAction* item = w.PopupAction(c.item);
    ASSERT_NE(item, nullptr);
    bool opened = false;
    OnNextDialog(
        [&](QDialog& dialog) {
          EXPECT_EQ(dialog.windowTitle(), "数据编辑");
          auto* edit = dialog.findChild<QLineEdit*>("TextEntryEdit");
          ASSERT_NE(edit, nullptr);
          if (c.typed == nullptr) {
            QTest::keyClicks(edit, "7");
            ASSERT_NE(StandardButton(dialog, QDialogButtonBox::Cancel), nullptr);
            StandardButton(dialog, QDialogButtonBox::Cancel)->click();
            return;
          }
          edit->clear();
          QTest::keyClicks(edit, c.typed);
          ClickOk(dialog);
        },
        &opened);
    item->trigger();
    EXPECT_TRUE(opened);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.ctx->images.MainImage[0x1000 + k], c.bytes[k]) << k;
    EXPECT_EQ(cell(2), QString::asprintf("%02X", c.bytes[1]));
  }
  // The hex dialog opens on the selected byte and takes at most four characters.
  OnNextDialog([](QDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("TextEntryEdit");
    EXPECT_EQ(edit->text(), "0x41");
    EXPECT_EQ(edit->maxLength(), 4);
  });
  w.PopupAction("&Edit One Byte")->trigger();
}

TEST(Dialogs, AboutBoxOpensWithItsTitleAndClosesOnOk) {
  DialogWindow w;
  QString title;
  QString label;
  QString version;
  bool opened = false;
  OnNextDialog(
      [&](QDialog& dialog) {
        title = dialog.windowTitle();
        if (auto* atl = dialog.findChild<QLabel*>("LabelATL")) label = atl->text();
        for (QLabel* line : dialog.findChildren<QLabel*>())
          if (line->text().startsWith("Version")) version = line->text();
        QDialogButtonBox* box = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        box->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(dialog.isVisible());
      },
      &opened);
  QTest::keyClick(w.window.get(), Qt::Key_F1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(title, "About");
  EXPECT_TRUE(label.contains("Quorlin Flash MCU Programmer"));
  // The version --version prints.
  EXPECT_EQ(version, "Version V" QUORLIN_VERSION);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The question before a lock for good: Enter takes No, its default; only Yes says yes.
TEST(Dialogs, PermanentLockQuestionDefaultsToNo) {
  QtPrompter prompter;
  bool opened = false;
  OnNextDialog(
      [](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        QTest::keyClick(box, Qt::Key_Return);
      },
      &opened);
  EXPECT_EQ(prompter.ShowBox(BoxKind::Warning, "lock?", BoxButtons::YesNo), BoxAnswer::No);
  EXPECT_TRUE(opened);
  OnNextDialog([](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(prompter.ShowBox(BoxKind::Warning, "lock?", BoxButtons::YesNo), BoxAnswer::Yes);
}

// The log dialog's browse names the log file, a new one or one that exists,
// and asks nothing about replacing it: the dialog's mode says what the log
// does with it. A save that replaces still asks.
TEST(Dialogs, TheLogFileBrowseNamesANewOrAnExistingFileWithoutAReplaceQuestion) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("line.log");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QtPrompter real;
  FixedClock clock;
  Context ctx(real, clock, MakeMemoryPorts());
  // Names path in the next file dialog and takes it; true when a question to
  // replace came up over it (answered No, which leaves the dialog open).
  const auto nameIn = [](const QString& path, const std::function<void()>& open) {
    // Shared: the check may run after this step has returned.
    const auto asked = std::make_shared<bool>(false);
    OnNextDialog([&](QDialog& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_NE(files, nullptr);
      QTimer::singleShot(0, [asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          *asked = true;
          box->button(QMessageBox::No)->click();
        }
      });
      files->selectFile(path);
      dialog.accept();  // the file dialog's own accept, as its Save button does
    });
    open();
    return *asked;
  };
  for (const QString& path : {existing, dir.filePath("new.log")}) {
    SCOPED_TRACE(path.toStdString());
    ctx.controls.LogCfg.EditLogName.Text.clear();
    EXPECT_FALSE(nameIn(path, [&] { SpeedButtonOPClick(ctx); }));
    EXPECT_EQ(ctx.controls.LogCfg.EditLogName.Text, path.toStdString());
  }
  FileDialogRequest replacing;
  replacing.Filter = "All Log Files(*.Log,*.Txt)|*.log;*.Txt";
  EXPECT_TRUE(nameIn(existing, [&] { EXPECT_FALSE(real.SaveFile(replacing).Accepted); }));
}

}  // namespace
}  // namespace quorlin::ui
