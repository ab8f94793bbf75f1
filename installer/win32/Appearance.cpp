// The installer's look and hooks on Windows: Tahoma at 8 points, the
// common controls of version 6 (through the program's manifest, which
// gives the buttons and the progress bar the system's visual style), and
// the handlers that draw the platform's message dialogs, show its errors,
// pump its messages and set its wait cursor.
#include "Appearance.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "Dialogs.h"
#include "controls/win32/Win32Controls.h"
#include "ui/UserInterface.h"
#include "win32/MessageDialogWin32.h"

namespace {

// The wait cursor's hook while it is on, else null.
HHOOK gWaitCursorHook = nullptr;

HCURSOR WaitCursor() { return LoadCursorW(nullptr, IDC_WAIT); }

// The window under the mouse sets its own cursor each time the mouse moves
// over it (WM_SETCURSOR). While the program is busy the wait cursor is put
// back after each of them, so that it stays over all of the program's
// windows and leaves the other programs' alone.
LRESULT CALLBACK KeepWaitCursor(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && reinterpret_cast<const CWPRETSTRUCT*>(lParam)->message == WM_SETCURSOR) {
    SetCursor(WaitCursor());
  }
  return CallNextHookEx(gWaitCursorHook, code, wParam, lParam);
}

void SetWaitCursor(TCursor cursor) {
  if (cursor == crDefault) {
    if (gWaitCursorHook != nullptr) UnhookWindowsHookEx(gWaitCursorHook);
    gWaitCursorHook = nullptr;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return;
  }
  if (gWaitCursorHook == nullptr) {
    gWaitCursorHook = SetWindowsHookExW(WH_CALLWNDPROCRET, KeepWaitCursor, nullptr, GetCurrentThreadId());
  }
  SetCursor(WaitCursor());
}

int CALLBACK NoteFontFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

}  // namespace

TFont InstallerFont() { return {u"Tahoma", 8}; }

bool HasTahoma() {
  // The system's font list, not a font made by name: asked for a face it
  // lacks, the system quietly hands out another one.
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  const UnicodeString name = InstallerFont().Name;
  if (name.size() >= LF_FACESIZE) return false;
  name.copy(reinterpret_cast<char16_t*>(wanted.lfFaceName), name.size());
  bool found = false;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  EnumFontFamiliesExW(screen, &wanted, NoteFontFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

void InitializeApplication() {
  // The unattended mode prints its dialogs on the standard streams: their
  // lines end in a line feed, as on Linux, not in the CR LF of text mode.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetMessageDialogHandler(ExecMessageDialog);
  Application::SetExceptionHandler([](std::exception_ptr error) { ShowException(error); });
  Application::SetProcessMessagesHandler(ProcessPendingMessages);
  Screen().SetCursorHandler(SetWaitCursor);
}
