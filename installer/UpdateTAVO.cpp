// UpdateTAVO: installs and upgrades the TAVO suite from the package beside
// the program, or, with /PREPARE, fills that package from the build folders.
#include <exception>

#include "Appearance.h"
#include "Dialogs.h"
#include "Localization.h"
#include "Main.h"
#include "Startup.h"
#include "Unattended.h"
#include "controls/Controls.h"
#include "shell/CommandLine.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  // The command line as it was given, before the window system takes its
  // own options out. Windows keeps it for the program in UTF-16, where
  // main's arguments are in the ANSI code page: there the parameters are
  // read from the system.
  SetProcessArguments(argc, argv);
#endif
  const bool unattended = UnattendedRequested();
  LocalizeDialogTexts();

  // An unattended run needs no display.
  TApplication application(argc, argv, unattended);
  InitializeApplication();
  if (unattended) BeginUnattendedMode();

  int exitCode = 0;
  {
    TMainTavoUpdateForm form;
    TStartupEnd end = TStartupEnd::ShowMainWindow;
    bool started = false;
    try {
      end = RunStartupSequence();
      started = true;
    } catch (...) {
      // A failed relocation ends the process once the error is shown; no
      // copy has been started.
      ShowException(std::current_exception());
      exitCode = 1;
    }
    if (started && end == TStartupEnd::ShowMainWindow) {
      exitCode = application.Run(form);
      if (unattended) exitCode = form.RunComplete() ? 0 : 1;
    } else if (started && unattended) {
      // The copy in the per-user folder did the run; its status is ours.
      exitCode = end == TStartupEnd::HandedOverByRelocation ? HandOverExitStatus : 1;
    }
  }
  LocalAppDataPath.clear();
  RunParams.clear();
  return exitCode;
}
