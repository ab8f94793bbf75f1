// Window lookup on Windows: the system's own calls of user32. Windows
// compares class names without regard to letter case, as the interface
// asks, and FindWindowW looks at the top-level windows from the top of the
// Z order down, hidden ones included.
#include <windows.h>

#include <iterator>
#include <vector>

#include "shell/WindowLookup.h"
#include "shell/win32/WideText.h"

platform::HWND platform::FindWindowW(const UnicodeString& className) {
  if (className.empty()) return nullptr;
  return ::FindWindowW(WideChars(className), nullptr);
}

// The system decides whether this process may take the foreground: when
// it may not (another program has the user's attention), it flashes the
// window's taskbar button instead. The request is made all the same, so a
// window that exists answers true. A minimised window is restored first,
// since activating it would leave it on the taskbar.
bool platform::SetForegroundWindow(platform::HWND window) {
  if (window == nullptr || !::IsWindow(window)) return false;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::SetForegroundWindow(window);
  return true;
}

// A Windows window's class is given when the window is created (the class
// registered with RegisterClassW) and cannot change after: this answers
// whether the window already has the class that FindWindowW is to find it
// by. The instance name has no counterpart on Windows.
bool platform::SetWindowClass(platform::HWND window, const std::string& instanceName, const std::string& className) {
  if (window == nullptr || !::IsWindow(window)) return false;
  // Class names are at most 256 characters long.
  wchar_t actual[257] = {};
  const int length = ::GetClassNameW(window, actual, static_cast<int>(std::size(actual)));
  if (length <= 0) return false;
  const UnicodeString wanted = Utf8ToString(className);
  return ::CompareStringOrdinal(actual, length, WideChars(wanted), static_cast<int>(wanted.size()), TRUE) ==
         CSTR_EQUAL;
}

UnicodeString platform::GetWindowTitle(platform::HWND window) {
  if (window == nullptr) return UnicodeString();
  // The length may be larger than the text (never smaller): the copy's
  // own count is the one to keep.
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return UnicodeString();
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  const int copied = ::GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return copied > 0 ? FromWideChars(buffer.data(), static_cast<size_t>(copied)) : UnicodeString();
}
