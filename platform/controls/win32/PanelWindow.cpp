// The panel's own window class: a plain face, an optional one-pixel bevel,
// and a one-line caption centred vertically and inset 4 pixels from the
// left and right edges, aligned left, right or in the middle. Windows has
// no control that insets its text, so the panel draws itself. The window
// keeps its font, alignment and bevel in its extra bytes.
#include <windows.h>

#include "controls/win32/ControlImpl.h"
#include "controls/win32/WindowText.h"

namespace {

constexpr wchar_t kPanelClass[] = L"QxPanel";
constexpr int kTextInset = 4;
// The window's extra bytes: its font, then its alignment and bevel.
constexpr int kFontSlot = 0;
constexpr int kLookSlot = sizeof(LONG_PTR);
constexpr LONG_PTR kAlignmentMask = 0x0F;
constexpr int kBevelShift = 4;
constexpr LONG_PTR kDefaultLook = taCenter | (bvRaised << kBevelShift);

TAlignment AlignmentOf(LONG_PTR look) { return static_cast<TAlignment>(look & kAlignmentMask); }
TBevelCut BevelOf(LONG_PTR look) { return static_cast<TBevelCut>(look >> kBevelShift); }

UINT TextFormat(TAlignment alignment) {
  constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  switch (alignment) {
    case taLeftJustify: return kLine | DT_LEFT;
    case taRightJustify: return kLine | DT_RIGHT;
    case taCenter: break;
  }
  return kLine | DT_CENTER;
}

void Paint(HWND window) {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(window, &paint);
  if (dc == nullptr) return;
  // The face in the colour the parent gives its static controls.
  HWND parent = ::GetParent(window);
  auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(parent != nullptr ? parent : window, WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  if (brush == nullptr) brush = ::GetSysColorBrush(COLOR_BTNFACE);
  RECT area{};
  ::GetClientRect(window, &area);
  ::FillRect(dc, &area, brush);

  const LONG_PTR look = ::GetWindowLongPtrW(window, kLookSlot);
  switch (BevelOf(look)) {
    case bvRaised: ::DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT | BF_ADJUST); break;
    case bvLowered: ::DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST); break;
    case bvNone: break;
  }
  ::InflateRect(&area, -kTextInset, 0);

  const UnicodeString caption = WindowText(window);
  auto font = reinterpret_cast<HFONT>(::GetWindowLongPtrW(window, kFontSlot));
  HGDIOBJ previous = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(::IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  ::DrawTextW(dc, WideChars(caption), static_cast<int>(caption.size()), &area, TextFormat(AlignmentOf(look)));
  ::SelectObject(dc, previous);
  ::EndPaint(window, &paint);
}

LRESULT CALLBACK PanelWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: ::SetWindowLongPtrW(window, kLookSlot, kDefaultLook); break;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole face
    case WM_PAINT: Paint(window); return 0;
    case WM_SETFONT:
      ::SetWindowLongPtrW(window, kFontSlot, static_cast<LONG_PTR>(wParam));
      if (LOWORD(lParam) != 0) ::InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return ::GetWindowLongPtrW(window, kFontSlot);
    case WM_SETTEXT: {
      const LRESULT result = ::DefWindowProcW(window, msg, wParam, lParam);
      ::InvalidateRect(window, nullptr, FALSE);
      return result;
    }
    case WM_ENABLE: ::InvalidateRect(window, nullptr, FALSE); return 0;
    default: break;
  }
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

void SetLook(HWND panel, LONG_PTR look) {
  if (panel == nullptr) return;
  ::SetWindowLongPtrW(panel, kLookSlot, look);
  ::InvalidateRect(panel, nullptr, FALSE);
}

}  // namespace

const wchar_t* PanelClassName() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PanelWndProc;
    windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPanelClass;
    if (::RegisterClassExW(&windowClass) == 0) ThrowLastError(u"Registering the window class of the panels");
    return true;
  }();
  static_cast<void>(registered);
  return kPanelClass;
}

void SetPanelAlignment(HWND panel, TAlignment alignment) {
  const LONG_PTR look = ::GetWindowLongPtrW(panel, kLookSlot);
  SetLook(panel, (look & ~kAlignmentMask) | alignment);
}

void SetPanelBevel(HWND panel, TBevelCut bevel) {
  const LONG_PTR look = ::GetWindowLongPtrW(panel, kLookSlot);
  SetLook(panel, (look & kAlignmentMask) | (static_cast<LONG_PTR>(bevel) << kBevelShift));
}
