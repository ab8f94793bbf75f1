// The application object over Qt's: QApplication, its platform plugin and
// its message loop.
#include <QApplication>
#include <QGuiApplication>

#include "controls/Controls.h"
#include "controls/qt/QtControls.h"

namespace {

bool IsSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

struct TApplication::TState {
  std::unique_ptr<QApplication> application;
};

TApplication::TApplication(int& argc, char** argv, bool OffscreenWithoutDisplay)
    : FState(std::make_unique<TState>()) {
  // Qt reads its platform from the environment when its application object
  // is made; without a display the default one would end the program.
  if (OffscreenWithoutDisplay && !IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  FState->application = std::make_unique<QApplication>(argc, argv);
}

TApplication::~TApplication() = default;

int TApplication::Run(TForm& MainForm) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) WidgetOf(MainForm)->setUpdatesEnabled(false);
  MainForm.Show();
  return QApplication::exec();
}
