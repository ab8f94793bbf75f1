#include "DialogTexts.h"

#include <cstring>

#include "QtText.h"

TResStringRec SOpenButton{"SOpenButton", u"Open"};
TResStringRec SOKButton{"SOKButton", u"OK"};
TResStringRec SCancelButton{"SCancelButton", u"Cancel"};
TResStringRec SYesButton{"SYesButton", u"&Yes"};
TResStringRec SNoButton{"SNoButton", u"&No"};
TResStringRec SHelpButton{"SHelpButton", u"&Help"};
TResStringRec SCloseButton{"SCloseButton", u"&Close"};
TResStringRec SIgnoreButton{"SIgnoreButton", u"&Ignore"};
TResStringRec SRetryButton{"SRetryButton", u"&Retry"};
TResStringRec SAbortButton{"SAbortButton", u"Abort"};
TResStringRec SAllButton{"SAllButton", u"&All"};

TResStringRec SMsgDlgWarning{"SMsgDlgWarning", u"Warning"};
TResStringRec SMsgDlgError{"SMsgDlgError", u"Error"};
TResStringRec SMsgDlgInformation{"SMsgDlgInformation", u"Information"};
TResStringRec SMsgDlgConfirm{"SMsgDlgConfirm", u"Confirm"};

TResStringRec SMsgDlgYes{"SMsgDlgYes", u"&Yes"};
TResStringRec SMsgDlgNo{"SMsgDlgNo", u"&No"};
TResStringRec SMsgDlgOK{"SMsgDlgOK", u"OK"};
TResStringRec SMsgDlgCancel{"SMsgDlgCancel", u"Cancel"};
TResStringRec SMsgDlgHelp{"SMsgDlgHelp", u"&Help"};
TResStringRec SMsgDlgHelpNone{"SMsgDlgHelpNone", u"No help available"};
TResStringRec SMsgDlgHelpHelp{"SMsgDlgHelpHelp", u"Help"};
TResStringRec SMsgDlgAbort{"SMsgDlgAbort", u"&Abort"};
TResStringRec SMsgDlgRetry{"SMsgDlgRetry", u"&Retry"};
TResStringRec SMsgDlgIgnore{"SMsgDlgIgnore", u"&Ignore"};
TResStringRec SMsgDlgAll{"SMsgDlgAll", u"&All"};
TResStringRec SMsgDlgNoToAll{"SMsgDlgNoToAll", u"N&o to All"};
TResStringRec SMsgDlgYesToAll{"SMsgDlgYesToAll", u"Yes to &All"};

UnicodeString LoadResString(PResStringRec record) {
  return record != nullptr && record->Text != nullptr ? UnicodeString(record->Text) : UnicodeString();
}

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
    if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0) {
      return ToQString(LoadResString(t.record));
    }
  }
  return QString();
}
