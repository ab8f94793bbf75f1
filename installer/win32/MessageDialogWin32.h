// The message dialogs drawn with Win32: a dialog of the program's own, made
// from a template in memory, with the title, icon, text and buttons that
// MessageDialogModel gives a request (Slovenian captions in the order
// given, the default and escape buttons of DefaultButton and EscapeButton),
// in the installer's font, modal over the program's window. The system's
// MessageBoxW cannot take captions of its own: it serves only when the
// dialog cannot be made, so that the text still reaches the user.
#pragma once

#include <windows.h>

#include "ui/MessageDialog.h"

// Shows the dialog modally over Owner (null: a window of its own) and
// answers the button pressed. Escape, and closing the dialog from its title
// bar, press the escape button, as the Linux dialogs do; mrCancel when the
// dialog ends by other means. While it waits for the user, Owner receives
// WM_ENTERIDLE with the dialog's window, as from any modal dialog.
TModalResult ShowMessageDialogWindow(const TMessageDialogRequest& Request, HWND Owner);

// The window's handler of the message-dialog hook: the dialog over the
// active window of the program, else over its first visible window.
TModalResult ExecMessageDialog(const TMessageDialogRequest& Request);
