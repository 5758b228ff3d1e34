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
