// Modal message dialogs by kind (warning, error, information, confirmation)
// with the titles and button captions of DialogTexts, and the display of an
// error that ends an operation.
#pragma once

#include <QMessageBox>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "text/UnicodeText.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

// The answers of a modal dialog: the button that closed it.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                              mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13,
                              mrYesToAll = 14;

// Builds the dialog: the kind's title and icon, the text, and the buttons
// in the given order. The default button is OK, else Yes, else the first;
// Escape answers Cancel, else No, else OK, else the last button.
std::unique_ptr<QMessageBox> CreateMessageDialog(const UnicodeString& Msg, TMsgDlgType DlgType,
                                                 const TMsgDlgButtons& Buttons);
// The modal result of a button of such a dialog; mrNone for another.
TModalResult ModalResultOf(const QAbstractButton* button);

// Shows the dialog modally and answers the button pressed (mrCancel when it
// is closed by other means and has no Cancel button).
TModalResult MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons);

// The question whether to try a failed step again: a confirmation with Yes
// and No. Attempt counts the questions about the same failure from 1, so
// that a handler answering without a user can stop retrying.
TModalResult RetryDlg(const UnicodeString& Msg, int Attempt);
// The attempt a dialog of RetryDlg carries; 0 for any other dialog.
int RetryAttemptOf(const QMessageBox& dialog);

// The platform's display of an error that ended an operation: an error
// dialog with the error's text and an OK button. A full stop is added when
// the text's last character comes after "." in code order (a letter or a
// digit; not "!" or ".").
void ShowException(std::exception_ptr error);
// The text of an error as ShowException shows it.
UnicodeString ExceptionMessage(std::exception_ptr error);

// Replaces the showing of the dialogs: while a handler is set, MessageDlg
// and ShowException build their dialog and hand it to the handler instead
// of showing it, and answer what it returns. Tests answer dialogs with it;
// a mode without user interaction can answer with default buttons. An empty
// handler restores the modal dialogs.
using TMessageDialogHandler = std::function<TModalResult(QMessageBox& dialog)>;
void SetMessageDialogHandler(TMessageDialogHandler handler);
