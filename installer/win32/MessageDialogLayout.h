// What a message dialog shows and where, worked out without the window
// system: the title, text, icon and buttons of a dialog request (with the
// texts of DialogTexts), the answer of each command the dialog receives,
// and the places of its parts from the sizes the window system measured.
// The Windows dialog (MessageDialogWin32.h) draws what this decides.
#pragma once

#include <cstddef>
#include <vector>

#include "text/UnicodeText.h"
#include "ui/MessageDialog.h"

enum class TMessageDialogIcon { None, Warning, Error, Information, Question };

struct TMessageDialogButton {
  UnicodeString Caption;  // with its "&" before the access key
  TModalResult Result;
};

struct TMessageDialogModel {
  UnicodeString Title;
  UnicodeString Text;  // lines broken by "\n"
  TMessageDialogIcon Icon = TMessageDialogIcon::None;
  // In the order of the request; an OK button when the request has none.
  std::vector<TMessageDialogButton> Buttons;
  size_t DefaultIndex = 0;  // the button Enter presses
  size_t EscapeIndex = 0;   // the button Escape, or closing the dialog, presses
};

// The dialog of a request: the kind's title (DialogTitle) and icon, the
// text as DialogText gives it, the buttons with their captions
// (ButtonCaption) and answers (ModalResultOf), the default and escape
// buttons as DefaultButton and EscapeButton choose them.
TMessageDialogModel MessageDialogModel(const TMessageDialogRequest& Request);

// The command identifiers of the dialog's buttons: the button at index i
// sends MessageDialogFirstButtonId + i. They stay clear of the system's own
// commands for Enter (1) and Escape (2).
inline constexpr int MessageDialogFirstButtonId = 100;
inline constexpr int MessageDialogOkCommand = 1;
inline constexpr int MessageDialogCancelCommand = 2;

// The answer that closes the dialog on a command: a button's own answer;
// the default button's for the system's Enter command; the escape button's
// for its Escape command (also sent when the dialog is closed from its
// title bar). mrNone for any other command, which leaves the dialog open.
TModalResult MessageDialogAnswer(const TMessageDialogModel& Model, int CommandId);

// The sizes measured with the dialog's font, in pixels.
struct TMessageDialogMeasures {
  // The font's average character width and height, the base of the dialog
  // units the margins and the smallest button are given in.
  int AverageCharWidth = 6;
  int CharHeight = 13;
  int IconSize = 0;  // 0 without an icon
  // The text broken into lines no wider than MessageDialogTextWidth.
  int TextWidth = 0;
  int TextHeight = 0;
  // Each button's caption on one line, in the order of the buttons.
  std::vector<int> CaptionWidths;
};

// The widest the text may be before it breaks: half the screen's width, as
// the suite's home system keeps its message dialogs.
int MessageDialogTextWidth(int ScreenWidth);

struct TDialogRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// The places of the parts inside the dialog's client area: the icon at the
// top left, the text right of it, and one row of buttons of one width
// (wide enough for the longest caption) centred below them.
struct TMessageDialogGeometry {
  int ClientWidth = 0;
  int ClientHeight = 0;
  TDialogRect Icon;  // empty without an icon
  TDialogRect Text;
  std::vector<TDialogRect> Buttons;
};

TMessageDialogGeometry LayoutMessageDialog(const TMessageDialogMeasures& Measures);
