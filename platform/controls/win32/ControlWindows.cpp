// The windows behind the controls: the holder of the controls without a
// parent, the making and subclassing of each control's window, the way a
// notification finds its control, the form's font handed down, the labels'
// own width, and the errors of the window procedures kept for the loop.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "controls/win32/ControlImpl.h"
#include "controls/win32/WindowText.h"
#include "core/Exceptions.h"
#include "ui/UserInterface.h"

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr wchar_t kHolderClass[] = L"QxControlHolder";
// The ids of the controls start above those that the dialog keys send
// (IDOK for Enter, IDCANCEL for Escape), so that no control answers them.
constexpr int kFirstControlId = 100;
constexpr int kLastControlId = 0x7FFF;

// Fills a window's face as its parent would colour a static control: the
// group box draws only its frame and caption, not the face inside them.
void FillWithParentBackground(HWND window, HDC dc) {
  HWND parent = ::GetParent(window);
  auto brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(parent != nullptr ? parent : window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(window)));
  if (brush == nullptr) brush = ::GetSysColorBrush(COLOR_BTNFACE);
  RECT face{};
  ::GetClientRect(window, &face);
  ::FillRect(dc, &face, brush);
}

// Any window that holds controls hands their notifications on to them: the
// system sends a control's WM_COMMAND to its parent, and a combo box to the
// parent it was made under, which for every control here is the holder.
bool ForwardCommand(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  auto* from = reinterpret_cast<HWND>(lParam);
  if (from == nullptr || ImplOf(from) == nullptr) return false;
  result = GuardedCallback([&] {
    RouteCommand(from, HIWORD(wParam));
    return LRESULT{0};
  });
  return true;
}

LRESULT CALLBACK ControlSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR refData) {
  auto* impl = reinterpret_cast<TControlImpl*>(refData);
  LRESULT result = 0;
  switch (msg) {
    case WM_COMMAND:
      if (ForwardCommand(wParam, lParam, result)) return result;
      break;
    case WM_ERASEBKGND:
      if (impl->Kind == TControlKind::GroupBox) {
        FillWithParentBackground(window, reinterpret_cast<HDC>(wParam));
        return 1;
      }
      break;
    case WM_NCDESTROY:
      ForgetWindow(window);
      impl->Window = nullptr;
      ::RemoveWindowSubclass(window, ControlSubclassProc, id);
      break;
    default: break;
  }
  return ::DefSubclassProc(window, msg, wParam, lParam);
}

LRESULT CALLBACK HolderWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (msg == WM_COMMAND && ForwardCommand(wParam, lParam, result)) return result;
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

// The windows of the controls and forms that exist, with their controls.
std::unordered_map<HWND, TControlImpl*>& LiveWindows() {
  static std::unordered_map<HWND, TControlImpl*> windows;
  return windows;
}

std::exception_ptr& KeptError() {
  static std::exception_ptr error;
  return error;
}

}  // namespace

TControlImpl::~TControlImpl() {
  if (Window != nullptr) ::DestroyWindow(Window);
}

HINSTANCE ModuleInstance() { return ::GetModuleHandleW(nullptr); }

void ThrowLastError(std::u16string_view what, std::u16string_view subject) {
  const DWORD code = ::GetLastError();
  UnicodeString message(what);
  if (!subject.empty()) message += u" \"" + UnicodeString(subject) + u"\"";
  throw EOSError(message + u": " + SysErrorMessage(static_cast<int>(code)));
}

HWND HolderWindow() {
  static HWND holder = nullptr;
  if (holder != nullptr && ::IsWindow(holder)) return holder;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (!::GetClassInfoExW(ModuleInstance(), kHolderClass, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HolderWndProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.lpszClassName = kHolderClass;
    if (::RegisterClassExW(&windowClass) == 0) ThrowLastError(u"Registering the window class of the control holder");
  }
  holder = ::CreateWindowExW(0, kHolderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance(), nullptr);
  if (holder == nullptr) ThrowLastError(u"Creating the holder window of the controls");
  return holder;
}

HWND CreateControlWindow(TControlImpl& impl, const wchar_t* className, DWORD style, DWORD exStyle) {
  static int nextId = kFirstControlId;
  const int id = nextId;
  nextId = nextId == kLastControlId ? kFirstControlId : nextId + 1;
  const UnicodeString classText = FromWideChars(className);
  HWND window = ::CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0,
                                  0, HolderWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  ModuleInstance(), nullptr);
  if (window == nullptr) ThrowLastError(u"Creating a control of the window class", classText);
  if (!::SetWindowSubclass(window, ControlSubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&impl))) {
    const DWORD error = ::GetLastError();
    ::DestroyWindow(window);
    ::SetLastError(error);
    ThrowLastError(u"Creating a control of the window class", classText);
  }
  impl.Window = window;
  RegisterWindow(window, impl);
  return window;
}

void RegisterWindow(HWND window, TControlImpl& impl) { LiveWindows()[window] = &impl; }

void ForgetWindow(HWND window) { LiveWindows().erase(window); }

TControlImpl* ImplOf(HWND window) {
  if (window == nullptr) return nullptr;
  const auto found = LiveWindows().find(window);
  return found != LiveWindows().end() ? found->second : nullptr;
}

TControlImpl* FormImplOf(HWND window) {
  TControlImpl* impl = ImplOf(window);
  return impl != nullptr && impl->Kind == TControlKind::Form ? impl : nullptr;
}

bool AnyFormVisible() {
  return std::any_of(LiveWindows().begin(), LiveWindows().end(), [](const auto& entry) {
    return entry.second->Kind == TControlKind::Form && ::IsWindowVisible(entry.first);
  });
}

bool RouteCommand(HWND control, int code) {
  TControlImpl* impl = ImplOf(control);
  if (impl == nullptr) return false;
  if (impl->OnCommand) impl->OnCommand(code);
  return true;
}

namespace {

void GiveFontTo(HWND window, HFONT font) {
  TControlImpl* impl = ImplOf(window);
  if (impl == nullptr) return;  // the parts of a control, such as a combo box's edit field
  impl->Font = font;
  if (impl->Kind != TControlKind::Form) ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ApplyAutoSize(*impl);
}

BOOL CALLBACK GiveFontToChild(HWND child, LPARAM font) {
  GiveFontTo(child, reinterpret_cast<HFONT>(font));
  return TRUE;
}

}  // namespace

void GiveFont(HWND window, HFONT font) {
  if (window == nullptr) return;
  GiveFontTo(window, font);
  // All descendants, the controls inside a group box included.
  ::EnumChildWindows(window, GiveFontToChild, reinterpret_cast<LPARAM>(font));
}

void ApplyAutoSize(TControlImpl& impl) {
  if (impl.Kind != TControlKind::Label || impl.Window == nullptr) return;
  const UnicodeString text = WindowText(impl.Window);
  SIZE extent{};
  if (HDC dc = ::GetDC(impl.Window)) {
    auto font = reinterpret_cast<HFONT>(::SendMessageW(impl.Window, WM_GETFONT, 0, 0));
    HGDIOBJ previous = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(SYSTEM_FONT));
    ::GetTextExtentPoint32W(dc, WideChars(text), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(impl.Window, dc);
  }
  RECT bounds{};
  ::GetWindowRect(impl.Window, &bounds);
  const int height = bounds.bottom - bounds.top;
  ::SetWindowPos(impl.Window, nullptr, 0, 0, std::max(impl.LaidOutWidth, static_cast<int>(extent.cx)),
                 height > 0 ? height : static_cast<int>(extent.cy), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeepCallbackError(std::exception_ptr error) {
  try {
    if (Application::HandleException(error)) return;
  } catch (...) {
    // The handler failed itself: its error is the one to raise.
    error = std::current_exception();
  }
  if (!KeptError()) KeptError() = error;
}

void RaiseKeptCallbackError() {
  if (KeptError()) std::rethrow_exception(std::exchange(KeptError(), nullptr));
}
