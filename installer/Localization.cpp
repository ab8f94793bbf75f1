#include "Localization.h"

#include "core/Exceptions.h"

const TDialogTextReplacement DialogTextReplacements[DialogTextReplacementCount] = {
    // Captions of the standard buttons and commands.
    {&SOpenButton, u"Odpri"},
    {&SOKButton, u"V redu"},
    {&SCancelButton, u"Prekliči"},
    {&SYesButton, u"&Da"},
    {&SNoButton, u"&Ne"},
    {&SHelpButton, u"Pomoč"},
    {&SCloseButton, u"Zapri"},
    {&SIgnoreButton, u"Prezri"},
    {&SRetryButton, u"Ponovi"},
    {&SAbortButton, u"Prekini"},
    {&SAllButton, u"&Vse"},
    // Titles of the message dialogs by kind.
    {&SMsgDlgWarning, u"Opozorilo"},
    {&SMsgDlgError, u"Napaka"},
    {&SMsgDlgInformation, u"Sporočilo"},
    {&SMsgDlgConfirm, u"Potrditev"},
    // Button captions and help texts of the message dialogs.
    {&SMsgDlgYes, u"&Da"},
    {&SMsgDlgNo, u"&Ne"},
    {&SMsgDlgOK, u"V redu"},
    {&SMsgDlgCancel, u"Prekliči"},
    {&SMsgDlgHelp, u"Pomoč"},
    {&SMsgDlgHelpNone, u"Ni pomoči"},
    {&SMsgDlgHelpHelp, u"Pomoč"},
    {&SMsgDlgAbort, u"Prekini"},
    {&SMsgDlgRetry, u"Ponovi"},
    {&SMsgDlgIgnore, u"Prezri"},
    {&SMsgDlgAll, u"&Vse"},
    {&SMsgDlgNoToAll, u"N&e za v&se"},
    {&SMsgDlgYesToAll, u"Da za v&se"},
};

bool ChangeResourceString(PResStringRec ResStringRec, const char16_t* NewValue) {
  if (ResStringRec == nullptr) return false;
  QX_ASSERT(NewValue != nullptr, u"ChangeResourceString: NewValue must be <> nil");
  // The records are ordinary writable data here, so the redirect cannot fail.
  ResStringRec->Text = NewValue;
  return true;
}

void LocalizeDialogTexts() {
  for (const TDialogTextReplacement& row : DialogTextReplacements) ChangeResourceString(row.Record, row.Text);
}
