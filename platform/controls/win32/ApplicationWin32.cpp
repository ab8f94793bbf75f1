// The application object on Windows: the common controls, and the thread's
// message loop with the forms' dialog keys (Tab among the controls, Enter
// on a button). There is always a desktop to draw on: the windows are
// always drawn.
#include <windows.h>
#include <commctrl.h>

#include "controls/Controls.h"
#include "controls/win32/ControlImpl.h"
#include "controls/win32/Win32Controls.h"
#include "core/Exceptions.h"

namespace {

// One message taken from the queue: the dialog keys of a form go to the
// system's dialog manager (IsDialogMessageW, which dispatches the form's
// other messages itself), the rest are translated and dispatched.
void DeliverMessage(MSG& msg) {
  HWND root = msg.hwnd != nullptr ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root == nullptr || FormImplOf(root) == nullptr || !::IsDialogMessageW(root, &msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  RaiseKeptCallbackError();
}

}  // namespace

struct TApplication::TState {};

TApplication::TApplication(int& argc, char** argv, bool OffscreenWithoutDisplay)
    : FState(std::make_unique<TState>()) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
  if (::InitCommonControlsEx(&controls)) return;
  // The common controls before version 6 do not know the standard classes,
  // which are user32's there anyway.
  controls.dwICC = ICC_PROGRESS_CLASS;
  if (!::InitCommonControlsEx(&controls))
    throw EOSError(u"Loading the common controls: the system has no progress bar class");
}

TApplication::~TApplication() = default;

int TApplication::Run(TForm& MainForm) {
  MainForm.Show();
  MSG msg{};
  for (;;) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);  // WM_QUIT: the last form was closed
    if (got == -1) ThrowLastError(u"Reading the window messages");
    DeliverMessage(msg);
  }
}

void ProcessPendingMessages() {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not this pump's to end: the message loop is to see it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DeliverMessage(msg);
  }
}
