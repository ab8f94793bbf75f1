// The installer's look and hooks on Qt: the Fusion style, the font of
// InstallerFont for every widget and dialog, the translator of Qt's
// standard button texts, and the handlers that draw the platform's message
// dialogs, pump its messages and set its wait cursor.
#include "Appearance.h"

#include <QApplication>
#include <QStyleFactory>

#include "Dialogs.h"
#include "controls/qt/QtControls.h"
#include "qt/DialogTextTranslator.h"
#include "qt/MessageBox.h"
#include "ui/UserInterface.h"

namespace {

void SetWaitCursor(TCursor cursor) {
  if (cursor == crDefault) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  } else if (QApplication::overrideCursor() != nullptr) {
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

}  // namespace

TFont InstallerFont() { return {u"Tahoma", 8}; }

bool HasTahoma() { return QtFont(InstallerFont()).family() == QLatin1String("Tahoma"); }

void InitializeApplication() {
  QApplication::setApplicationName(QStringLiteral("UpdateTAVO"));
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
  QApplication::setFont(QtFont(InstallerFont()));

  static TDialogTextTranslator translator;
  QApplication::installTranslator(&translator);

  SetMessageDialogHandler(ExecMessageDialog);
  Application::SetExceptionHandler([](std::exception_ptr error) { ShowException(error); });
  Application::SetProcessMessagesHandler([] { QApplication::processEvents(); });
  Screen().SetCursorHandler(SetWaitCursor);
}
