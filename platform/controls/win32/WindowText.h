// Texts of windows as the platform's UTF-16 text, and the wide strings of
// the Win32 calls, which are the same UTF-16 code units
// (shell/win32/WideText.h).
#pragma once

#include <windows.h>

#include "shell/WindowLookup.h"
#include "shell/win32/WideText.h"
#include "text/UnicodeText.h"

// The window's text (a caption, a combo box's edit field); "" when it has
// none or the window is gone. The window lookup reads it for titles the
// same way.
inline UnicodeString WindowText(HWND window) { return platform::GetWindowTitle(window); }
