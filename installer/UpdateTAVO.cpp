// UpdateTAVO: installs and upgrades the TAVO suite from the package beside
// the program, or, with /PREPARE, fills that package from the build folders.
#include <QApplication>
#include <QGuiApplication>
#include <exception>

#include "Appearance.h"
#include "Dialogs.h"
#include "Localization.h"
#include "Main.h"
#include "Startup.h"
#include "Unattended.h"
#include "shell/CommandLine.h"

int main(int argc, char** argv) {
  // The command line as it was given, before Qt takes its own options out.
  SetProcessArguments(argc, argv);
  const bool unattended = UnattendedRequested();
  if (unattended) ChooseHeadlessPlatform();
  LocalizeDialogTexts();

  QApplication app(argc, argv);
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
      // Where nobody can see it (an unattended run on Qt's offscreen
      // platform), the window is not drawn at all.
      if (unattended && QGuiApplication::platformName() == QLatin1String("offscreen")) form.setUpdatesEnabled(false);
      form.show();
      exitCode = QApplication::exec();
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
