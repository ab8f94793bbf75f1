// Modal message dialogs by kind (warning, error, information, confirmation)
// with the titles and button captions of DialogTexts, and the display of an
// error that ends an operation. The dialogs go through the platform's
// message-dialog hook (ui/MessageDialog.h): the window installs the handler
// that draws them, tests one that records them, and the unattended mode one
// that answers them.
#pragma once

#include <exception>

#include "text/UnicodeText.h"
#include "ui/MessageDialog.h"

// The dialog's title: the kind's text of DialogTexts; the program's name
// for mtCustom.
UnicodeString DialogTitle(TMsgDlgType DlgType);
// A button's caption, with its "&" before the access key.
UnicodeString ButtonCaption(TMsgDlgBtn Button);
// The text as the dialog shows it: a carriage return, with or without a
// line feed after it, breaks the line, as the suite's home system shows it.
UnicodeString DialogText(const UnicodeString& Msg);

// Shows the dialog modally and answers the button pressed. The default
// button is OK, else Yes, else the first; Escape answers Cancel, else No,
// else OK, else the last button.
TModalResult MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons);

// The question whether to try a failed step again: a confirmation with Yes
// and No. Attempt counts the questions about the same failure from 1, so
// that a handler answering without a user can stop retrying.
TModalResult RetryDlg(const UnicodeString& Msg, int Attempt);

// The platform's display of an error that ended an operation: an error
// dialog with the error's text and an OK button. A full stop is added when
// the text's last character comes after "." in code order (a letter or a
// digit; not "!" or ".").
void ShowException(std::exception_ptr error);
// The text of an error as ShowException shows it.
UnicodeString ExceptionMessage(std::exception_ptr error);
