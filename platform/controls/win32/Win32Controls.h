// What the Windows back end of the controls offers to the program's other
// Windows code and to tests: the window behind a control, the font handle
// of a TFont, and a pump of the waiting window messages.
#pragma once

#include <windows.h>

#include "controls/Controls.h"

// The window that draws the control: a form's top-level window, or a
// control's child window (under a hidden holder window while the control
// has no parent). Null once the window is gone.
HWND WindowOf(const TControl& Control);

// The font for a TFont: its typeface at its size in pixels at 96 dpi, as
// Windows rounds it (8 points are 11 pixels, lfHeight -11). Made once per
// typeface and size and kept for the program's life: the caller never
// deletes it. Where the system cannot make it, the system's GUI font.
HFONT FontOf(const TFont& Font);

// Handles the messages waiting in this thread's queue (the forms' dialog
// keys, Tab among them, included) and returns when none is left. A WM_QUIT
// found there is posted again, with its exit code, for the message loop
// that is to end. What a handler threw and no exception handler took is
// raised here.
void ProcessPendingMessages();
