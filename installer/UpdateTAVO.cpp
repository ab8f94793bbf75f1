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
    bool showWindow = false;
    try {
      showWindow = RunStartupSequence() == TStartupEnd::ShowMainWindow;
    } catch (...) {
      // A failed relocation ends the process once the error is shown; no
      // copy has been started.
      ShowException(std::current_exception());
      exitCode = 1;
    }
    if (showWindow) {
      form.show();
      exitCode = QApplication::exec();
    }
  }
  LocalAppDataPath.clear();
  RunParams.clear();
  return exitCode;
}
