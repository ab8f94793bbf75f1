// The form as a top-level window of its own class, registered under the
// form's class name so that FindWindowW finds it. The window procedure
// hands the close, the focus, the notifications of the controls and the
// form's own posted messages to the form.
#include <windows.h>

#include <algorithm>

#include "controls/Controls.h"
#include "controls/win32/ControlImpl.h"
#include "controls/win32/Win32Controls.h"
#include "controls/win32/WindowText.h"
#include "core/Exceptions.h"

// Calls the form's protected handlers for its window.
struct TFormEvents {
  static void Dispatch(TForm& form, uint32_t msg) { form.Dispatch(msg); }
};

namespace {

// The icon resource of the program, by the name its build gives it; the
// system's application icon where there is none.
constexpr wchar_t kProgramIconName[] = L"MAINICON";

DWORD FormStyle(const TControlImpl& impl) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (impl.BorderStyle == bsSizeable) style |= WS_THICKFRAME;
  if (impl.BorderIcons & biSystemMenu) style |= WS_SYSMENU;
  if (impl.BorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
  if (impl.BorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
  return style;
}

HICON ProgramIcon(int metricX, int metricY) {
  auto icon = static_cast<HICON>(::LoadImageW(ModuleInstance(), kProgramIconName, IMAGE_ICON,
                                              ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY), LR_SHARED));
  return icon != nullptr ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

void RegisterFormClass(const UnicodeString& name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (::GetClassInfoExW(ModuleInstance(), WideChars(name), &windowClass)) {
    if (windowClass.lpfnWndProc == FormWndProc) return;  // another form of the same class
    throw EOSError(u"Registering the window class \"" + name + u"\": the name is taken by another kind of window");
  }
  windowClass = WNDCLASSEXW{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FormWndProc;
  windowClass.hInstance = ModuleInstance();
  windowClass.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
  windowClass.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = WideChars(name);
  if (::RegisterClassExW(&windowClass) == 0) ThrowLastError(u"Registering the window class", name);
}

// Gives the window the frame whose inside is width by height.
void ResizeClient(HWND window, int width, int height) {
  RECT frame{0, 0, width, height};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
  int outerWidth = frame.right - frame.left;
  int outerHeight = frame.bottom - frame.top;
  constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, kSizeOnly);
  // A frame the estimate did not foresee (a title bar that wrapped, for
  // one) is made up for by what the inside still lacks.
  RECT inside{};
  ::GetClientRect(window, &inside);
  if (::IsIconic(window) || (inside.right == width && inside.bottom == height)) return;
  outerWidth += width - inside.right;
  outerHeight += height - inside.bottom;
  ::SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, kSizeOnly);
}

// Sets the frame and title bar buttons that the border style and icons
// ask for, keeping the size of the inside.
void ApplyFormStyle(TControlImpl& impl) {
  HWND window = impl.Window;
  if (window == nullptr) return;
  RECT inside{};
  ::GetClientRect(window, &inside);
  const LONG_PTR kept = ::GetWindowLongPtrW(window, GWL_STYLE) & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
  ::SetWindowLongPtrW(window, GWL_STYLE, kept | static_cast<LONG_PTR>(FormStyle(impl)));
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!::IsIconic(window)) ResizeClient(window, inside.right, inside.bottom);
}

// Centres the window on the work area (the screen less the task bar) of
// its monitor, its title bar never above it.
void CenterOnWorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT work{};
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    work = monitor.rcWork;
  } else if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    return;
  }
  RECT outer{};
  ::GetWindowRect(window, &outer);
  const int left = std::max(work.left + ((work.right - work.left) - (outer.right - outer.left)) / 2, work.left);
  const int top = std::max(work.top + ((work.bottom - work.top) - (outer.bottom - outer.top)) / 2, work.top);
  ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A control that can take the focus now: still in the form, shown and
// enabled.
bool CanTakeFocus(HWND form, HWND control) {
  return control != nullptr && ::IsChild(form, control) && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

// The form's focus goes to the control it was given, else to the first
// control the Tab key reaches, else to the form itself.
void GiveFocusOnActivation(TControlImpl& impl) {
  HWND target = impl.FocusedWindow;
  if (!CanTakeFocus(impl.Window, target)) target = ::GetNextDlgTabItem(impl.Window, nullptr, FALSE);
  ::SetFocus(CanTakeFocus(impl.Window, target) ? target : impl.Window);
}

// Enter on a focused push button presses it (the dialog keys send IDOK to
// the form, with no control of that id).
void PressFocusedButton(TControlImpl& impl) {
  HWND focus = ::GetFocus();
  const TControlImpl* control = ImplOf(focus);
  if (control != nullptr && control->Kind == TControlKind::Button && CanTakeFocus(impl.Window, focus))
    RouteCommand(focus, BN_CLICKED);
}

// Asks the form (OnCloseQuery); when it may close, it hides, and the last
// form shown ends the message loop.
void CloseForm(TControlImpl& impl) {
  bool canClose = true;
  if (impl.Form != nullptr && impl.Form->OnCloseQuery) impl.Form->OnCloseQuery(impl.Form, canClose);
  if (!canClose || impl.Window == nullptr) return;
  const bool wasShown = ::IsWindowVisible(impl.Window);
  ::ShowWindow(impl.Window, SW_HIDE);
  if (wasShown && !AnyFormVisible()) ::PostQuitMessage(0);
}

// True when the message is one the form posted to itself, which it takes
// off its list. The system sends messages of the same numbers (the dialog
// keys send DM_GETDEFID and DM_SETDEFID, WM_USER and WM_USER + 1), and
// other programs may post them: neither comes from the form, and neither
// reaches Dispatch.
bool TakePostedMessage(TControlImpl& impl, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam != 0 || lParam != 0 || ::InSendMessage()) return false;
  auto& posted = impl.PostedMessages;
  const auto found = std::find(posted.begin(), posted.end(), msg);
  if (found == posted.end()) return false;
  posted.erase(found);
  return true;
}

bool HandleFormMessage(TControlImpl& impl, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_CLOSE:
      result = GuardedCallback([&] {
        CloseForm(impl);
        return LRESULT{0};
      });
      return true;
    case WM_COMMAND: {
      auto* from = reinterpret_cast<HWND>(lParam);
      if (from == nullptr && LOWORD(wParam) != IDOK) return false;
      if (from != nullptr && ImplOf(from) == nullptr) return false;
      result = GuardedCallback([&] {
        if (from != nullptr) {
          RouteCommand(from, HIWORD(wParam));
        } else {
          PressFocusedButton(impl);
        }
        return LRESULT{0};
      });
      return true;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(impl.Window, focus)) impl.FocusedWindow = focus;
        return false;
      }
      if (HIWORD(wParam) != 0) return false;  // activated while minimised
      GiveFocusOnActivation(impl);
      return true;
    case WM_SETFOCUS:
      if (CanTakeFocus(impl.Window, impl.FocusedWindow)) ::SetFocus(impl.FocusedWindow);
      return true;
    case WM_NCDESTROY:
      ForgetWindow(impl.Window);
      impl.Window = nullptr;
      return false;
    default: break;
  }
  if (msg >= WM_USER && TakePostedMessage(impl, msg, wParam, lParam)) {
    result = GuardedCallback([&] {
      if (impl.Form != nullptr) TFormEvents::Dispatch(*impl.Form, msg);
      return LRESULT{0};
    });
    return true;
  }
  return false;
}

}  // namespace

LRESULT CALLBACK FormWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created = static_cast<TControlImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->Window = window;
    RegisterWindow(window, *created);
  }
  // Null for the few messages before WM_NCCREATE (WM_GETMINMAXINFO).
  TControlImpl* impl = FormImplOf(window);
  LRESULT result = 0;
  if (impl != nullptr && HandleFormMessage(*impl, msg, wParam, lParam, result)) return result;
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

void ShowForm(TControlImpl& impl) {
  if (impl.Window == nullptr || ::IsWindowVisible(impl.Window)) return;  // not a new showing
  // OnShow may still change the layout, the window's height among it: the
  // window is centred and shown after it.
  if (impl.Form != nullptr && impl.Form->OnShow) impl.Form->OnShow(impl.Form);
  if (impl.Window == nullptr) return;
  if (impl.Position == poScreenCenter) CenterOnWorkArea(impl.Window);
  ::ShowWindow(impl.Window, SW_SHOW);
  ::UpdateWindow(impl.Window);
}

TForm::TForm(TComponent* AOwner, const UnicodeString& ClassName)
    : TWinControl(AOwner, std::make_unique<TControlImpl>(TControlKind::Form)), FClassName(ClassName) {
  TControlImpl& impl = Impl();
  impl.Form = this;
  impl.Font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  RegisterFormClass(ClassName);
  if (::CreateWindowExW(0, WideChars(ClassName), L"", FormStyle(impl), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, ModuleInstance(), &impl) == nullptr)
    ThrowLastError(u"Creating the window", ClassName);
}

TForm::~TForm() {
  // From here on the window hands nothing to the form; its controls' windows
  // go with it.
  Impl().Form = nullptr;
  if (Impl().Window != nullptr) ::DestroyWindow(Impl().Window);
}

UnicodeString TForm::Caption() const { return WindowText(Impl().Window); }
void TForm::SetCaption(const UnicodeString& Value) { ::SetWindowTextW(Impl().Window, WideChars(Value)); }

void TForm::SetFont(const TFont& Value) {
  Impl().Font = FontOf(Value);
  GiveFont(Impl().Window, Impl().Font);
}

void TForm::SetClientSize(int AWidth, int AHeight) {
  if (Impl().Window != nullptr) ResizeClient(Impl().Window, AWidth, AHeight);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  Impl().BorderStyle = Value;
  ApplyFormStyle(Impl());
}

void TForm::SetBorderIcons(uint32_t Value) {
  Impl().BorderIcons = Value;
  ApplyFormStyle(Impl());
}

void TForm::SetPosition(TPosition Value) { Impl().Position = Value; }

void TForm::Close() {
  if (Impl().Window == nullptr) return;
  ::SendMessageW(Impl().Window, WM_CLOSE, 0, 0);
  // What OnCloseQuery threw reaches the caller.
  RaiseKeptCallbackError();
}

// The real window message, with both parameters 0, behind whatever waits in
// the queue already. The form notes it, so that its window procedure tells
// it from the system's messages of the same number.
void TForm::PostMessageW(uint32_t Msg) {
  TControlImpl& impl = Impl();
  if (impl.Window == nullptr)
    throw EOSError(u"Posting a message to the window \"" + FClassName + u"\": the window is gone");
  if (Msg >= WM_USER) impl.PostedMessages.push_back(Msg);
  if (!::PostMessageW(impl.Window, Msg, 0, 0)) {
    if (Msg >= WM_USER) impl.PostedMessages.pop_back();
    ThrowLastError(u"Posting a message to the window", FClassName);
  }
}
