// The Windows side of a control: its window, and what the back end keeps
// beside it. Private to the Windows back end of the controls.
//
// Every control has its window from the moment it is made: a control
// without a parent lives under a hidden message-only window (the holder),
// so that its caption, items and state are always kept by the window itself
// and reparenting is the system's SetParent. Each child window is
// subclassed (ControlSubclassProc), which forwards the notifications of its
// own children and forgets the window when the system destroys it (with its
// parent, for example). A window's control is found by its handle in the
// back end's own table, never through data stored in the window.
#pragma once

#include <windows.h>

#include <deque>
#include <exception>
#include <functional>
#include <string_view>

#include "controls/Controls.h"

enum class TControlKind { Form, Label, GroupBox, CheckBox, ComboBox, Button, ProgressBar, Panel };

struct TControlImpl {
  explicit TControlImpl(TControlKind kind) : Kind(kind) {}
  // The window goes with its control; a child's window may have gone
  // already, with its parent's: the handle is then null.
  ~TControlImpl();
  TControlImpl(const TControlImpl&) = delete;
  TControlImpl& operator=(const TControlImpl&) = delete;

  const TControlKind Kind;
  HWND Window = nullptr;
  // The font its form gave it; null until it has one.
  HFONT Font = nullptr;
  // Labels: sized to their text, never narrower than LaidOutWidth.
  int LaidOutWidth = 0;
  // What a notification of the control (the code of its WM_COMMAND) does:
  // a button's click.
  std::function<void(int code)> OnCommand;

  // Forms only. The form itself, null once it is going away.
  TForm* Form = nullptr;
  TFormBorderStyle BorderStyle = bsSizeable;
  uint32_t BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = poDesigned;
  // The control that has (or is to get) the focus when the form is active.
  HWND FocusedWindow = nullptr;
  // The messages the form posted to itself and that have not arrived yet
  // (TForm::PostMessageW).
  std::deque<uint32_t> PostedMessages;
};

// The program's module, whose window classes these are.
HINSTANCE ModuleInstance();

// Raises EOSError for the last system error: "<what> "<subject>": <the
// system's text>" (without the subject when there is none). The error code
// is read first, before anything else can change it.
[[noreturn]] void ThrowLastError(std::u16string_view what, std::u16string_view subject = {});

// The hidden message-only window that keeps the controls without a parent.
HWND HolderWindow();

// Makes the child window of a control under the holder, subclassed for the
// back end. Raises EOSError when the system cannot make it.
HWND CreateControlWindow(TControlImpl& impl, const wchar_t* className, DWORD style, DWORD exStyle = 0);

// The windows of the back end, known by their handles from their creation
// (WM_NCCREATE for a form) to their end (WM_NCDESTROY).
void RegisterWindow(HWND window, TControlImpl& impl);
void ForgetWindow(HWND window);
// The control (or form) whose window this is; null for any other window.
TControlImpl* ImplOf(HWND window);
// The same for a form's window only.
TControlImpl* FormImplOf(HWND window);
// True while any form's window is shown.
bool AnyFormVisible();

// Hands a notification (a WM_COMMAND code) to the control whose window
// sent it; false when that window is none of ours.
bool RouteCommand(HWND control, int code);

// Gives the font to the window and every control inside it, and lets the
// labels among them size themselves to it.
void GiveFont(HWND window, HFONT font);

// Sizes a label to its text, never narrower than it was laid out; other
// controls keep their size.
void ApplyAutoSize(TControlImpl& impl);

// Forms (FormWin32.cpp).
LRESULT CALLBACK FormWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Shows the form: OnShow, then the centring, then the window itself.
void ShowForm(TControlImpl& impl);

// The panel's window class (PanelWindow.cpp): a caption on a plain face,
// with an optional bevel. Its alignment and bevel are kept in the window.
const wchar_t* PanelClassName();
void SetPanelAlignment(HWND panel, TAlignment alignment);
void SetPanelBevel(HWND panel, TBevelCut bevel);

// A window procedure must not let an exception through the system's frames:
// what a handler throws goes to the application's exception handler, else
// it waits here and the message loop raises it once the system has returned.
void KeepCallbackError(std::exception_ptr error);
void RaiseKeptCallbackError();

template <typename Handler>
LRESULT GuardedCallback(Handler handler) {
  try {
    return handler();
  } catch (...) {
    KeepCallbackError(std::current_exception());
    return 0;
  }
}
