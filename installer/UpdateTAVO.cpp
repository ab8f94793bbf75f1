// UpdateTAVO: installs and upgrades the TAVO suite from the package beside
// the program, or, with /PREPARE, fills that package from the build folders.
#include <QApplication>
#include <exception>

#include "Appearance.h"
#include "Dialogs.h"
#include "Localization.h"
#include "Main.h"
#include "Startup.h"
#include "shell/CommandLine.h"

int main(int argc, char** argv) {
  // The command line as it was given, before Qt takes its own options out.
  SetProcessArguments(argc, argv);
  LocalizeDialogTexts();

  QApplication app(argc, argv);
  InitializeApplication();

  int exitCode = 0;
  {
    TMainTavoUpdateForm form;
    TStartupEnd end = TStartupEnd::ShowMainWindow;
    try {
      end = RunStartupSequence();
    } catch (...) {
      ShowException(std::current_exception());
      exitCode = 1;
      end = TStartupEnd::HandedOverByRelocation;  // nothing more to show
    }
    if (exitCode == 0 && end == TStartupEnd::ShowMainWindow) {
      form.show();
      exitCode = QApplication::exec();
    }
  }
  LocalAppDataPath.clear();
  RunParams.clear();
  return exitCode;
}
