#include "controls/qt/QtControls.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include "controls/qt/ControlImpl.h"
#include "controls/qt/QtText.h"

namespace {

const char* const kWineFontFolder = "/usr/share/wine/fonts/";

// Wine's font files of the Windows typefaces: the regular face first.
struct TWineFont {
  const char* family;
  std::initializer_list<const char*> files;
};
const TWineFont kWineFonts[] = {{"Tahoma", {"tahoma.ttf", "tahomabd.ttf"}}};

QString LoadWineFont(const QString& family) {
  for (const TWineFont& font : kWineFonts) {
    if (family.compare(QLatin1String(font.family), Qt::CaseInsensitive) != 0) continue;
    QString loaded;
    for (const char* file : font.files) {
      const QString path = QLatin1String(kWineFontFolder) + QLatin1String(file);
      if (!QFile::exists(path)) continue;
      const int id = QFontDatabase::addApplicationFont(path);
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (loaded.isEmpty() && !families.isEmpty()) loaded = families.front();
    }
    return loaded;
  }
  return QString();
}

QString FindFamily(const QString& family) {
  if (QFontDatabase::hasFamily(family)) return family;
  const QString wine = LoadWineFont(family);
  if (!wine.isEmpty()) return wine;
  // Narrow sans-serif faces first: the wide ones do not fit the captions
  // laid out for Windows' fonts.
  for (const char* narrow : {"Liberation Sans", "Arimo", "Nimbus Sans", "FreeSans"}) {
    if (QFontDatabase::hasFamily(narrow)) return narrow;
  }
  return QString();
}

// Each typeface is looked for once: a Wine font is loaded only once.
const QString& Family(const QString& requested) {
  static QHash<QString, QString> found;
  auto it = found.find(requested);
  if (it == found.end()) it = found.insert(requested, FindFamily(requested));
  return *it;
}

}  // namespace

QWidget* WidgetOf(const TControl& Control) { return Control.Impl().Widget; }

QFont QtFont(const TFont& Font) {
  const QString& family = Family(ToQString(Font.Name));
  QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
  // Points to pixels at 96 dpi, rounded as Windows rounds them.
  font.setPixelSize((Font.Size * 96 + 36) / 72);
  return font;
}
