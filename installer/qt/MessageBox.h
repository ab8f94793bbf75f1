// The message dialogs drawn with Qt: a QMessageBox with the kind's title
// and icon, the text and the buttons of a dialog request, shown modally
// over the program's window.
#pragma once

#include <QMessageBox>
#include <memory>

#include "ui/MessageDialog.h"

// Builds the dialog: the kind's title (DialogTitle) and icon, the text as
// DialogText gives it, and the buttons in the given order with their
// captions (ButtonCaption), the default and the escape button as
// DefaultButton and EscapeButton choose them.
std::unique_ptr<QMessageBox> CreateMessageDialog(const UnicodeString& Msg, TMsgDlgType DlgType,
                                                 const TMsgDlgButtons& Buttons);
// The modal result of a button of such a dialog; mrNone for another.
TModalResult ModalResultOf(const QAbstractButton* button);

// The window's handler of the message-dialog hook: builds the dialog, shows
// it modally and answers the button pressed (mrCancel when it is closed by
// other means and has no Cancel button).
TModalResult ExecMessageDialog(const TMessageDialogRequest& Request);
