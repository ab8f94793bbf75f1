/*
 * Keeps the wording in writable global records, each starting with an English literal.
 * LoadResString takes a record's address and reads its Text at that moment, so text already handed
 * out does not change when a record is redirected. Text is a bare pointer that nothing here frees,
 * so a replacement must outlive the lookups made through it.
 */
#include "DialogTexts.h"

TResStringRec SOpenButton{"SOpenButton", u"Open"};
TResStringRec SOKButton{"SOKButton", u"OK"};
TResStringRec SCancelButton{"SCancelButton", u"Cancel"};
TResStringRec SYesButton{"SYesButton", u"&Yes"};
TResStringRec SNoButton{"SNoButton", u"&No"};
TResStringRec SHelpButton{"SHelpButton", u"&Help"};
// CaptionOf gives this record for mbClose too, as the message-dialog group below has no close
// caption.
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
  // The record is tested before its Text is read; either one being null gives empty text.
  return record != nullptr && record->Text != nullptr ? UnicodeString(record->Text) : UnicodeString();
}
