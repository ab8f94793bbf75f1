// The unattended mode, for administrators and scripts: the parameter
// /SUPPRESSMSGBOXES (matched like the other parameters: in any letter case,
// anywhere inside a parameter). Every dialog is answered without the user
// and its text goes to standard error; the program's exit status tells
// whether the installation or preparation was complete (0) or not (1).
// Without the parameter nothing changes.
#pragma once

#include "Dialogs.h"

// The most questions about one failed step that are answered Yes.
inline constexpr int UnattendedRetries = 10;

// True when a parameter asks for the unattended mode.
bool UnattendedRequested();

// Answers every dialog from now on by UnattendedAnswer and writes its
// title, text and answer to standard error, one line each:
// "Title: text [Caption]", with the caption's "&" left out.
void BeginUnattendedMode();
bool IsUnattended();
// Puts back the handler of the dialogs that BeginUnattendedMode replaced
// (for tests).
void EndUnattendedMode();

// The answer without a user: Yes to a retry question up to its
// UnattendedRetries-th asking, then No; No to any other question (such as
// the offer to restart with administrator rights); the default button, OK,
// to every other dialog.
TModalResult UnattendedAnswer(const TMessageDialogRequest& Request);

// Writes a line to standard error in the unattended mode; nothing
// otherwise. For the outcome of a run that shows no dialog at its end.
void ReportUnattended(const UnicodeString& text);
