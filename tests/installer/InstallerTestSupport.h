// Shared pieces of the installer tests: the application object, a scoped
// environment variable, and recorders for the launcher and the dialogs.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Appearance.h"
#include "Dialogs.h"
#include "Localization.h"
#include "controls/Controls.h"
#include "controls/qt/QtText.h"
#include "qt/MessageBox.h"
#include "shell/Launcher.h"

namespace installertest {

// The one application object of a test process, set up as the program
// sets up its own; without a platform chosen, it draws offscreen. A dialog
// handler that a fixture installed before the first call (a recorder among
// its members) stays installed: the program's own would draw and wait.
inline TApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "test_installer";
  static char* argv[] = {name, nullptr};
  static TApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    LocalizeDialogTexts();
    auto* a = new TApplication(argc, argv);
    TMessageDialogHandler installed = SetMessageDialogHandler(nullptr);
    InitializeApplication();
    if (installed) SetMessageDialogHandler(std::move(installed));
    return a;
  }();
  return *app;
}

// Where the tests leave their screenshots: build/artifacts, never committed.
inline std::string ArtefactPath(const char* name) {
  const std::filesystem::path dir = std::filesystem::path(QX_BIN_DIR).parent_path() / "artifacts";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Sets (or, with nullopt, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Takes the place of the launcher for its lifetime and records every
// request; answers `answer`.
class RecordingLauncher {
 public:
  explicit RecordingLauncher(bool answer = true) {
    SetLaunchHook([this, answer](const TLaunchRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  ~RecordingLauncher() { SetLaunchHook(nullptr); }
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;

  std::vector<TLaunchRequest> requests;
};

// What a dialog showed.
struct ShownDialog {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  std::vector<QString> buttons;  // captions in order
};

inline ShownDialog Describe(QMessageBox& dialog) {
  ShownDialog shown{dialog.windowTitle(), dialog.text(), dialog.icon(), {}};
  for (QAbstractButton* b : dialog.buttons()) shown.buttons.push_back(b->text());
  return shown;
}

// What the dialog of a request shows in the window: the dialog is built as
// the window builds it, not shown.
inline ShownDialog Describe(const TMessageDialogRequest& request) {
  TestApplication();
  return Describe(*CreateMessageDialog(request.Msg, request.DlgType, request.Buttons));
}

// Answers the dialogs with the handler for its lifetime, then puts back the
// handler from before it (the window's own, which draws them).
class ScopedDialogHandler {
 public:
  explicit ScopedDialogHandler(TMessageDialogHandler handler)
      : previous_(SetMessageDialogHandler(std::move(handler))) {}
  ~ScopedDialogHandler() { SetMessageDialogHandler(std::move(previous_)); }
  ScopedDialogHandler(const ScopedDialogHandler&) = delete;
  ScopedDialogHandler& operator=(const ScopedDialogHandler&) = delete;

 private:
  TMessageDialogHandler previous_;
};

// Records every dialog for its lifetime; answers `answer`, or what the
// answering function gives for the request.
class RecordingDialogs {
 public:
  explicit RecordingDialogs(TModalResult answer = mrOk)
      : RecordingDialogs([answer](const TMessageDialogRequest&) { return answer; }) {}
  explicit RecordingDialogs(TMessageDialogHandler answer)
      : handler_([this, answer = std::move(answer)](const TMessageDialogRequest& request) {
          shown.push_back(Describe(request));
          return answer(request);
        }) {}

  std::vector<ShownDialog> shown;

 private:
  ScopedDialogHandler handler_;
};

}  // namespace installertest
