// quorlin: the main window program.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "app/program_folder_lock.h"

#include "close_signals.h"
#include "linux_port_lister.h"
#include "main_window.h"
#include "qt_prompter.h"
#include "qt_serial_port.h"
#include "quorlin_version.h"

namespace {

constexpr const char* kWindowUsage =
    "usage: quorlin [--program-dir DIR] [--english] [--simulated]\n"
    "               [--project P.POV [--download [--exit-when-done]] [--allow-permanent-lock]] [ARG [OFF]]\n"
    "The window of the programmer station: the programmers listed in DIR/ConfigFxz.ini, chip, object file,\n"
    "operations, projects and logs.\n"
    "  --program-dir DIR        the program folder (default: the folder of the executable)\n"
    "  --english                start with the English messages (else the language chosen last)\n"
    "  --simulated              say in the title that the programmers are simulated\n"
    "  --project P.POV          load this project once the start-up search has settled\n"
    "  --download               then download it to every programmer found\n"
    "  --exit-when-done         then write ResDW.Txt and close once every programmer reported success\n"
    "  --allow-permanent-lock   let a run without an operator write what locks chips for good\n"
    "  ARG [OFF]                the quiet command-line mode; OFF closes the window after a download that\n"
    "                           succeeded everywhere\n"
    "  --help                   print this help and exit\n"
    "  --version                print the version and exit\n"
    "Exit codes: 0 closed normally, 2 bad use or the program folder held by another station.\n";

// Answered before the application object exists, so that they work without a display.
bool AnsweredBeforeStart(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s", kWindowUsage);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorlin %s\n", QUORLIN_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredBeforeStart(argc, argv)) return 0;
  QApplication app(argc, argv);
  // The name titles the boxes; the window's caption carries no second one.
  QApplication::setApplicationName("Quorlin Flash MCU Programmer");

  // --program-dir DIR points the program at another folder for its files,
  // --english starts with the English messages (else the language chosen
  // last), --simulated says in the title that the programmers are simulated;
  // --project P.POV loads that project once
  // the start-up search has settled, --download then downloads it to every
  // programmer found, and --exit-when-done writes the result file and closes
  // once they all reported success; --allow-permanent-lock lets a run with no
  // operator write what locks chips for good. Every other argument is the
  // system's own command line.
  std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  std::vector<std::string> arguments;
  quorlin::ui::WindowOptions options;
  bool english = false;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--program-dir") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "quorlin: --program-dir needs a folder\n");
        return 2;
      }
      programDir = QDir(args[++i]).absolutePath().toStdString();
      continue;
    }
    if (args[i] == "--project") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "quorlin: --project needs a project file\n");
        return 2;
      }
      options.Production.ProjectPath = QFileInfo(args[++i]).absoluteFilePath().toStdString();
      continue;
    }
    if (args[i] == "--download") {
      options.Production.Download = true;
      continue;
    }
    if (args[i] == "--exit-when-done") {
      options.Production.ExitWhenDone = true;
      continue;
    }
    if (args[i] == "--allow-permanent-lock") {
      options.AllowPermanentLock = true;
      continue;
    }
    if (args[i] == "--english") {
      english = true;
      continue;
    }
    if (args[i] == "--simulated") {
      options.Simulated = true;
      continue;
    }
    arguments.push_back(args[i].toStdString());
  }
  if (const std::string error = quorlin::CheckProductionOptions(options.Production); !error.empty()) {
    std::fprintf(stderr, "quorlin: %s\n", error.c_str());
    return 2;
  }

  quorlin::ui::QtPrompter prompter;
  // The production mode has no operator: a box would wait for a click forever.
  prompter.SetUnattended(options.Production.Download);
  quorlin::SystemClock clock;
  auto ctx = std::make_unique<quorlin::Context>(prompter, clock, quorlin::platform::MakeQtSerialPorts());
  quorlin::platform::BindQtSerialPorts(*ctx);
  ctx->listFreeSerialPorts = [] { return quorlin::platform::ListFreeSerialPorts(); };
  // Held until the process ends: one station at a time in a program folder.
  // A refused second one has touched nothing; an operator is shown why, a
  // production script reads it on stderr.
  quorlin::ProgramFolderLock folderLock;
  // Chosen before anything is shown, so the start-up boxes speak it too.
  english = english || quorlin::ui::SavedEnglish(quorlin::ui::WindowSettingsPath(programDir));
  ctx->state.LangEnglish = english ? 1 : 0;
  if (std::string busy; !folderLock.Take(*ctx, programDir, busy)) {
    std::fprintf(stderr, "quorlin: %s\n", busy.c_str());
    if (options.Production.ProjectPath.empty())
      QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString::fromStdString(busy));
    return 2;
  }
  quorlin::ui::MainWindow window(*ctx, programDir, arguments, options);
  prompter.SetParent(&window);
  prompter.SetStartFolder(QString::fromStdString(programDir));
  prompter.SetBeforeBox([&window] { window.Render(); });
  quorlin::ui::CloseOnStopSignals(&window);
  window.show();
  const int status = QApplication::exec();
  return status != 0 ? status : ctx->exitCode;
}
