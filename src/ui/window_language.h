#pragma once
// The window's language: the translators for the window's own captions and
// for Qt's standard texts (box buttons, file dialogs), the saved choice, and
// the captions the window writes itself, set again when the language changes.

#include <QString>
#include <QTranslator>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;

namespace quorlin::ui {

// The choice the menu item "English messages" saved in the window settings
// file at settingsPath; false when none was saved.
bool SavedEnglish(const QString& settingsPath);
void SaveEnglish(const QString& settingsPath, bool english);

// Installs the translators of one language for the whole application. The
// window's source texts are Chinese, Qt's are English: English needs the
// window's table, Chinese needs Qt's own.
class WindowLanguage {
 public:
  WindowLanguage() = default;
  WindowLanguage(const WindowLanguage&) = delete;
  WindowLanguage& operator=(const WindowLanguage&) = delete;
  ~WindowLanguage();

  void Apply(bool english);

 private:
  void Remove();

  QTranslator windowTexts_;
  QTranslator qtTexts_;
  bool windowTextsIn_ = false;
  bool qtTextsIn_ = false;
  std::optional<bool> english_;
};

// The texts a window writes itself rather than reads from the Controls
// record: each is set in the language in force when added, and again by
// Retranslate. context is the translation context the sources were marked in.
class TranslatedTexts {
 public:
  explicit TranslatedTexts(const char* context) : context_(context) {}

  QString Text(const char* source) const;
  // A label or group box with this caption.
  QLabel* Label(const char* source);
  QGroupBox* Group(const char* source);
  // Any other setter of a caption.
  void Add(const char* source, std::function<void(const QString&)> set);
  void Retranslate() const;

 private:
  const char* context_;
  std::vector<std::pair<const char*, std::function<void(const QString&)>>> texts_;
};

}  // namespace quorlin::ui
