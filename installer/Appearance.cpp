/*
 * Gives the application its font, style and translated texts, and connects the platform layer's
 * hooks to Qt. The font family is searched for once and kept, so the application font,
 * InstallerFont and HasTahoma agree. The search asks Qt's font database, so the application object
 * must exist before the first call to any of them.
 */
#include "Appearance.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleFactory>
#include <algorithm>

#include "DialogTexts.h"
#include "Dialogs.h"
#include "ui/UserInterface.h"

namespace {

constexpr int kFontPixelSize = 11;  // 8 points at 96 dpi, as Windows rounds it
const char* const kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";
const char* const kWineTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";

QString FindFamily() {
  if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return QStringLiteral("Tahoma");
  if (QFile::exists(kWineTahoma)) {
    // A file that Qt cannot load gives id -1, whose family list is empty, so the search goes on to
    // the substitutes below.
    const int id = QFontDatabase::addApplicationFont(kWineTahoma);
    if (QFile::exists(kWineTahomaBold)) QFontDatabase::addApplicationFont(kWineTahomaBold);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) return families.front();
  }
  // Narrow sans-serif faces first: the wide ones do not fit the captions.
  for (const char* family : {"Liberation Sans", "Arimo", "Nimbus Sans", "FreeSans"}) {
    if (QFontDatabase::hasFamily(family)) return family;
  }
  // An empty name makes InstallerFont take the system's general font.
  return QString();
}

const QString& Family() {
  static const QString family = FindFamily();
  return family;
}

// Qt stacks override cursors. Changing the top one keeps repeated wait requests from piling up,
// and crDefault empties the stack.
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

QFont InstallerFont() {
  QFont font = Family().isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(Family());
  font.setPixelSize(kFontPixelSize);
  return font;
}

bool HasTahoma() { return Family() == QLatin1String("Tahoma"); }

// Only widens: a label 80 wide with text of 95 becomes 95, with text of 60 it stays 80.
void AutoSizeLabel(QLabel* label) {
  const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
  label->resize(std::max(label->width(), textWidth), label->height());
}

void InitializeApplication() {
  QApplication::setApplicationName(QStringLiteral("UpdateTAVO"));
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
  QApplication::setFont(InstallerFont());

  // Static because installTranslator does not take ownership, and Qt goes on using the object
  // after this function returns.
  static TDialogTextTranslator translator;
  QApplication::installTranslator(&translator);

  Application::SetExceptionHandler([](std::exception_ptr error) { ShowException(error); });
  Application::SetProcessMessagesHandler([] { QApplication::processEvents(); });
  Screen().SetCursorHandler(SetWaitCursor);
}
