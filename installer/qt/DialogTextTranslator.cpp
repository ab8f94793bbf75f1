/*
 * Finds a button text of Qt by its context and source text in a fixed table and answers with the
 * text of the matching record. The table keeps pointers to records, not texts, so the text is
 * loaded anew at each request.
 */
#include "qt/DialogTextTranslator.h"

#include <cstring>

#include "DialogTexts.h"
#include "controls/qt/QtText.h"

namespace {

// Qt's standard button texts and the record each one reads. The generic
// theme writes "OK", "Help", "Close"; the GNOME theme "&OK", "&Cancel",
// "&Close".
struct QtText {
  const char* context;
  const char* source;
  PResStringRec record;
};

const QtText kQtTexts[] = {
    {"QPlatformTheme", "OK", &SOKButton},
    {"QPlatformTheme", "Open", &SOpenButton},
    {"QPlatformTheme", "Cancel", &SCancelButton},
    {"QPlatformTheme", "&Yes", &SYesButton},
    {"QPlatformTheme", "&No", &SNoButton},
    {"QPlatformTheme", "Help", &SHelpButton},
    {"QPlatformTheme", "Close", &SCloseButton},
    {"QPlatformTheme", "Ignore", &SIgnoreButton},
    {"QPlatformTheme", "Retry", &SRetryButton},
    {"QPlatformTheme", "Abort", &SAbortButton},
    {"QPlatformTheme", "Yes to &All", &SMsgDlgYesToAll},
    {"QPlatformTheme", "N&o to All", &SMsgDlgNoToAll},
    {"QGnomeTheme", "&OK", &SOKButton},
    {"QGnomeTheme", "&Cancel", &SCancelButton},
    {"QGnomeTheme", "&Close", &SCloseButton},
};

}  // namespace

QString TDialogTextTranslator::translate(const char* context, const char* sourceText, const char*,
                                         int) const {
  if (context == nullptr || sourceText == nullptr) return QString();
  for (const QtText& t : kQtTexts) {
    // Both strings are compared by content and must match exactly, "&" included: "Close" and
    // "&Close" are separate entries under their own contexts.
    if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0) {
      return ToQString(LoadResString(t.record));
    }
  }
  // A null string tells Qt that this translator has no answer, so it goes on to other translators
  // or the source text.
  return QString();
}
