/*
 * Keeps the application's language: a boolean in an INI settings file, two QTranslator members
 * installed one at a time, and a list of captions the window writes itself, each with its setter.
 * Apply removes whatever is installed, then installs either the window's English table or Qt's
 * Chinese table. TranslatedTexts sets each caption once when it is added and again on every
 * Retranslate, which callers run after Apply.
 */
#include "window_language.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QSettings>

namespace quorlin::ui {

namespace {
constexpr const char* kEnglishKey = "Window/EnglishMessages";
// Built from translations/quorlin_en.ts into the program's resources.
constexpr const char* kWindowTexts = ":/i18n/quorlin_en.qm";
}  // namespace

bool SavedEnglish(const QString& settingsPath) {
  return QSettings(settingsPath, QSettings::IniFormat).value(kEnglishKey, false).toBool();
}

void SaveEnglish(const QString& settingsPath, bool english) {
  QSettings(settingsPath, QSettings::IniFormat).setValue(kEnglishKey, english);
}

WindowLanguage::~WindowLanguage() {
  // The translators are members, so they are taken out of the application before they are
  // destroyed.
  Remove();
}

void WindowLanguage::Remove() {
  if (windowTextsIn_) QCoreApplication::removeTranslator(&windowTexts_);
  if (qtTextsIn_) QCoreApplication::removeTranslator(&qtTexts_);
  windowTextsIn_ = false;
  qtTextsIn_ = false;
}

void WindowLanguage::Apply(bool english) {
  // english_ starts empty, so the first Apply always installs something.
  if (english_ == english) return;
  english_ = english;
  Remove();
  if (english) {
    // The flag is set only when load and install both succeed, so Remove touches only installed
    // translators.
    windowTextsIn_ = windowTexts_.load(kWindowTexts) && QCoreApplication::installTranslator(&windowTexts_);
    return;
  }
  // Without Debian's qt6-translations-l10n Qt's buttons stay in English.
  qtTextsIn_ = qtTexts_.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
               QCoreApplication::installTranslator(&qtTexts_);
}

QString TranslatedTexts::Text(const char* source) const {
  return QCoreApplication::translate(context_, source);
}

QLabel* TranslatedTexts::Label(const char* source) {
  auto* label = new QLabel;
  Add(source, [label](const QString& text) { label->setText(text); });
  return label;
}

QGroupBox* TranslatedTexts::Group(const char* source) {
  auto* group = new QGroupBox;
  Add(source, [group](const QString& text) { group->setTitle(text); });
  return group;
}

void TranslatedTexts::Add(const char* source, std::function<void(const QString&)> set) {
  set(Text(source));
  texts_.emplace_back(source, std::move(set));
}

void TranslatedTexts::Retranslate() const {
  for (const auto& [source, set] : texts_) set(Text(source));
}

}  // namespace quorlin::ui
