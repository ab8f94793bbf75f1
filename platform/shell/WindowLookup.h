// Top-level windows by their class, standing in for FindWindowW and
// SetForegroundWindow: on X11 a window's class is the class part of its
// WM_CLASS property (shell/posix/WindowLookupPosix.cpp, through xcb).
// Every call opens its own connection to the display named by $DISPLAY;
// without a reachable display nothing is found. On Windows they are the
// system's own calls, and a window's class is the one it was created with
// (shell/win32/WindowLookupWin32.cpp). Like every stand-in of a Windows
// name, they live in the namespace platform, so that a Windows back end can
// include the system's own headers beside them.
#pragma once

#include <cstdint>
#include <string>

#include "text/UnicodeText.h"

#ifdef _WIN32
// The system's window handle, declared as <windows.h> declares it (a pointer
// to the incomplete struct HWND__), so that it is the same type without the
// system's headers here.
struct HWND__;
#endif

namespace platform {

#ifdef _WIN32
// A Windows window handle; null for none.
using HWND = ::HWND__*;
#else
// An X11 window id; 0 for none.
using HWND = uint32_t;
#endif

// The topmost top-level window whose class is className (letter case does
// not count, as with Windows class names); 0 when there is none. A window
// manager's frame is looked through to the client window inside it.
HWND FindWindowW(const UnicodeString& className);

// Raises the window and asks for it to be activated (through the window
// manager when one runs, else by giving it the input focus). False when the
// display cannot be reached or the window does not exist.
bool SetForegroundWindow(HWND window);

// Sets the WM_CLASS of a window: its instance and class names. Done before
// the window is first shown, it is what window managers and FindWindowW see.
// A Windows window keeps the class it was created with: there the call only
// answers whether the window exists and has className for its class.
bool SetWindowClass(HWND window, const std::string& instanceName, const std::string& className);

// The window's title (_NET_WM_NAME, else WM_NAME); "" when it has none.
UnicodeString GetWindowTitle(HWND window);

}  // namespace platform
