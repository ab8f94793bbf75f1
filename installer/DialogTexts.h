// The texts of the standard dialogs and buttons: titles of the message
// dialogs by kind, their button captions and help texts, and the captions
// of the other standard buttons. Each is a record that every lookup goes
// through, so redirecting a record changes the text everywhere it is used
// later. The window's own standard buttons read the same records
// (qt/DialogTextTranslator.h).
#pragma once

#include "text/UnicodeText.h"

// A text of the standard dialogs: its name and the text lookups give, the
// English default until the record is redirected.
struct TResStringRec {
  const char* Identifier;
  const char16_t* Text;
};
using PResStringRec = TResStringRec*;

// Captions of the standard buttons and commands.
extern TResStringRec SOpenButton, SOKButton, SCancelButton, SYesButton, SNoButton, SHelpButton, SCloseButton,
    SIgnoreButton, SRetryButton, SAbortButton, SAllButton;
// Titles of the message dialogs by kind.
extern TResStringRec SMsgDlgWarning, SMsgDlgError, SMsgDlgInformation, SMsgDlgConfirm;
// Button captions and help texts of the message dialogs.
extern TResStringRec SMsgDlgYes, SMsgDlgNo, SMsgDlgOK, SMsgDlgCancel, SMsgDlgHelp, SMsgDlgHelpNone,
    SMsgDlgHelpHelp, SMsgDlgAbort, SMsgDlgRetry, SMsgDlgIgnore, SMsgDlgAll, SMsgDlgNoToAll, SMsgDlgYesToAll;

// The record's current text.
UnicodeString LoadResString(PResStringRec record);
