// The window in either language: started in English it shows no Chinese
// character, the menu item switches every caption both ways at once and the
// choice holds for the next start-up, and the real program chooses the
// language before its start-up boxes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>

#include "window_fixture.h"
#include "window_language.h"

namespace quorlin::ui {
namespace {

bool IsChinese(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool HasChinese(const QString& text) {
  return std::any_of(text.begin(), text.end(), IsChinese);
}

// Every caption the window shows or shows later: titles, labels, buttons,
// group boxes, fields, list items, tabs, menus, their items and tool tips.
// The message panel keeps the lines written before a switch, so it is not
// among them.
QStringList Captions(const QWidget& root) {
  QStringList texts{root.windowTitle()};
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    texts << w->toolTip() << w->windowTitle();
    if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) texts << group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) texts << edit->text() << edit->placeholderText();
    if (const auto* menu = qobject_cast<const QMenu*>(w)) texts << menu->title();
    if (const auto* list = qobject_cast<const QComboBox*>(w)) {
      texts << list->placeholderText();
      for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
  }
  for (const QAction* action : root.findChildren<QAction*>()) texts << action->text() << action->toolTip();
  return texts;
}

QStringList Chinese(const QStringList& texts) {
  QStringList found;
  for (const QString& text : texts)
    if (HasChinese(text)) found << text;
  return found;
}

// "English messages", the one item that is ticked or not, whatever its caption.
QAction* EnglishMessagesItem(const MainWindow& window) {
  for (QAction* action : window.findChildren<QAction*>())
    if (action->isCheckable()) return action;
  return nullptr;
}

TEST(WindowLanguage, StartedInEnglishNoCaptionPanelLineOrStartUpBoxIsChinese) {
  TestWindow<> f({}, true);
  ASSERT_TRUE(f.WaitForStartup());
  const QStringList chinese = Chinese(Captions(*f.window));
  EXPECT_TRUE(chinese.isEmpty()) << chinese.join(" | ").toStdString();
  const QString panel = f.window->MessagePanelWidget()->toPlainText();
  EXPECT_FALSE(HasChinese(panel)) << panel.toStdString();
  // The start-up box for the missing firmware file speaks English too.
  ASSERT_EQ(f.prompter.Boxes().size(), 1u);
  const std::string& box = f.prompter.Boxes()[0].Text;
  EXPECT_NE(box.find("File \"QuorlinX.FWR\" Not Found, Please Confirm!"), std::string::npos) << box;
  EXPECT_FALSE(HasChinese(QString::fromStdString(box))) << box;
}

TEST(WindowLanguage, TheMenuItemSwitchesEveryCaptionBothWaysAndTheNextStartKeepsIt) {
  TestWindow<> f;
  ASSERT_TRUE(f.WaitForStartup());
  const QString settings = WindowSettingsPath(f.dir.path().toStdString());
  QAction* english = EnglishMessagesItem(*f.window);
  ASSERT_NE(english, nullptr);
  // Captions the window writes itself and captions of the Controls record.
  const QStringList someChinese{"文件", "芯片设置", "序列号低位：", "芯片放入稳定时间(ms)：", "查找并连接设备", "序列号设置"};
  const auto shows = [&](const QStringList& wanted) {
    const QStringList captions = Captions(*f.window);
    return std::all_of(wanted.begin(), wanted.end(), [&](const QString& t) { return captions.contains(t); });
  };
  ASSERT_TRUE(shows(someChinese));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    english->trigger();
    EXPECT_TRUE(english->isChecked());
    const QStringList chinese = Chinese(Captions(*f.window));
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(" | ").toStdString();
    EXPECT_TRUE(shows({"File", "Chip settings", "Serial number low:"}));
    EXPECT_TRUE(SavedEnglish(settings));
    english->trigger();
    EXPECT_FALSE(english->isChecked());
    EXPECT_TRUE(shows(someChinese));
    EXPECT_FALSE(SavedEnglish(settings));
  }
}

// Qt's own texts (box buttons, file dialogs) follow the language in force.
TEST(WindowLanguage, BoxButtonsFollowTheLanguage) {
  const auto okText = [] {
    QMessageBox box(QMessageBox::Information, "", "", QMessageBox::Ok);
    return box.button(QMessageBox::Ok)->text();
  };
  WindowLanguage language;
  language.Apply(true);
  EXPECT_EQ(okText().remove('&'), "OK");
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
    GTEST_SKIP() << "Qt's Chinese texts are not installed (qt6-translations-l10n)";
  language.Apply(false);
  EXPECT_TRUE(HasChinese(okText())) << okText().toStdString();
}

// The real program: --english, or the choice saved by the menu item, is in
// force before start-up, so the box for a missing firmware file is English.
// The production mode writes its boxes to stderr instead of waiting.
TEST(WindowLanguage, TheProgramChoosesItsLanguageBeforeItsStartUpBoxes) {
  struct Case {
    const char* name;
    bool option;  // --english
    bool saved;   // the menu item's saved choice
    const char* said;
  };
  const Case cases[] = {
      {"--english", true, false, "File \"QuorlinX.FWR\" Not Found, Please Confirm!"},
      {"the saved choice", false, true, "File \"QuorlinX.FWR\" Not Found, Please Confirm!"},
      {"neither", false, false, "文件\"QuorlinX.FWR\"没有找到，请确认！"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QTemporaryDir dir;
    if (test.saved) SaveEnglish(WindowSettingsPath(dir.path().toStdString()), true);
    QStringList arguments{"--program-dir", dir.path(), "--project", dir.filePath("gone.POV"), "--download",
                          "--exit-when-done"};
    if (test.option) arguments << "--english";
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    window.setProcessEnvironment(environment);
    window.start(QUORLIN_WINDOW_PATH, arguments);
    ASSERT_TRUE(window.waitForFinished(20000)) << "the window did not end by itself";
    const QString said = QString::fromUtf8(window.readAllStandardError());
    EXPECT_TRUE(said.contains(QString::fromUtf8(test.said))) << said.toStdString();
    if (test.option || test.saved) {
      EXPECT_FALSE(HasChinese(said)) << said.toStdString();
    }
  }
}

}  // namespace
}  // namespace quorlin::ui
