// The modal message dialog as a hook: the kinds, the buttons and the
// answers of a message dialog, and the one call through which a program
// shows one. The program with a user interface installs the handler that
// draws the dialog; tests install one that records and answers, and a mode
// without a user one that answers by itself. Nothing here draws anything.
#pragma once

#include <functional>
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

// The answer a button gives.
TModalResult ModalResultOf(TMsgDlgBtn Button);
// The button that Enter presses: OK, else Yes, else the first (OK when
// there is none).
TMsgDlgBtn DefaultButton(const TMsgDlgButtons& Buttons);
// The button that Escape presses: Cancel, else No, else OK, else the last
// (OK when there is none).
TMsgDlgBtn EscapeButton(const TMsgDlgButtons& Buttons);

// One dialog to show: its text (a carriage return breaks the line), its
// kind, its buttons in order, and for the question whether to try a failed
// step again the number of that question about the same failure, from 1
// (0 for every other dialog), so that a handler that answers without a user
// can stop retrying.
struct TMessageDialogRequest {
  UnicodeString Msg;
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons;
  int RetryAttempt = 0;
};

// Shows the dialog modally and answers the button pressed.
using TMessageDialogHandler = std::function<TModalResult(const TMessageDialogRequest& Request)>;

// Installs the handler and answers the one it replaces, so that a scope can
// put it back. An empty handler leaves the dialogs unanswered by a user.
TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler Handler);

// Hands the dialog to the installed handler and answers what it returns.
// Without one, the answer is that of the escape button, as of a dialog
// closed at once: a question about retrying is answered No, so no loop
// waits for a user who is not there.
TModalResult ShowMessageDialog(const TMessageDialogRequest& Request);
