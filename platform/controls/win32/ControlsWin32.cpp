// The controls drawn by Windows itself: each control owns one window of the
// system's matching class (STATIC, BUTTON, COMBOBOX, msctls_progress32) or,
// for the panel, of the back end's own class; its properties are read from
// and written to that window.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "controls/Controls.h"
#include "controls/win32/ControlImpl.h"
#include "controls/win32/WindowText.h"
#include "core/Exceptions.h"

namespace {

// The drop-down list of a combo box is part of the height its window is
// given: room for this many items below the edit field.
constexpr int kDropDownItems = 8;

std::unique_ptr<TControlImpl> MakeControl(TControlKind kind, const wchar_t* className, DWORD style,
                                          DWORD exStyle = 0) {
  auto impl = std::make_unique<TControlImpl>(kind);
  CreateControlWindow(*impl, className, style, exStyle);
  return impl;
}

HWND WindowOfImpl(const TControl& control) { return control.Impl().Window; }

bool IsForm(const TControlImpl& impl) { return impl.Kind == TControlKind::Form; }

// The window's place: a child's in its parent's client area, a form's on
// the screen.
RECT PlaceOf(const TControlImpl& impl) {
  RECT place{};
  if (impl.Window == nullptr) return place;
  ::GetWindowRect(impl.Window, &place);
  if (!IsForm(impl)) ::MapWindowPoints(HWND_DESKTOP, ::GetParent(impl.Window), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The height a window is given for the height asked: a combo box's takes
// in its drop-down list too (its window then reports the edit field's).
int WindowHeightFor(const TControlImpl& impl, int height) {
  if (impl.Kind != TControlKind::ComboBox) return height;
  const auto itemHeight = static_cast<int>(::SendMessageW(impl.Window, CB_GETITEMHEIGHT, 0, 0));
  return height + kDropDownItems * std::max(itemHeight, 0) + 2;
}

void SetPlace(const TControlImpl& impl, int left, int top, int width, int height, UINT flags) {
  if (impl.Window == nullptr) return;
  ::SetWindowPos(impl.Window, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                 flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The form that holds a control, or null while it has none.
TControlImpl* FormAround(HWND window) {
  return window != nullptr ? FormImplOf(::GetAncestor(window, GA_ROOT)) : nullptr;
}

bool HasFocusInside(HWND window) {
  HWND focus = ::GetFocus();
  return focus != nullptr && (focus == window || ::IsChild(window, focus));
}

template <typename Value>
Value Send(const TControl& control, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return static_cast<Value>(::SendMessageW(WindowOfImpl(control), msg, wParam, lParam));
}

void SetCaptionOf(const TControl& control, const UnicodeString& text) {
  ::SetWindowTextW(WindowOfImpl(control), WideChars(text));
}

}  // namespace

TControl::TControl(TComponent* AOwner, std::unique_ptr<TControlImpl> AImpl)
    : TComponent(AOwner), FImpl(std::move(AImpl)) {}

TControl::~TControl() = default;

void TControl::SetParent(TWinControl* AParent) {
  TControlImpl& impl = *FImpl;
  FParent = AParent;
  // A form stays a window of its own.
  if (IsForm(impl) || impl.Window == nullptr) return;
  HWND parent = AParent != nullptr ? AParent->Impl().Window : nullptr;
  if (parent == nullptr) parent = HolderWindow();
  if (::SetParent(impl.Window, parent) == nullptr) ThrowLastError(u"Placing a control in its parent");
  // SetParent puts the window first among its new siblings; the Tab key
  // goes through them in that order, which is to be the order of parenting.
  ::SetWindowPos(impl.Window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The parent's font is the control's now, and that of the controls in it.
  if (AParent != nullptr && AParent->Impl().Font != nullptr) GiveFont(impl.Window, AParent->Impl().Font);
  ApplyAutoSize(impl);
}

int TControl::Left() const { return PlaceOf(*FImpl).left; }
int TControl::Top() const { return PlaceOf(*FImpl).top; }

int TControl::Width() const {
  const RECT place = PlaceOf(*FImpl);
  return place.right - place.left;
}

int TControl::Height() const {
  const RECT place = PlaceOf(*FImpl);
  return place.bottom - place.top;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  SetPlace(*FImpl, ALeft, ATop, AWidth, WindowHeightFor(*FImpl, AHeight), 0);
  FImpl->LaidOutWidth = AWidth;
  ApplyAutoSize(*FImpl);
}

void TControl::SetTop(int ATop) { SetPlace(*FImpl, Left(), ATop, 0, 0, SWP_NOSIZE); }

void TControl::SetHeight(int AHeight) { SetPlace(*FImpl, 0, 0, Width(), WindowHeightFor(*FImpl, AHeight), SWP_NOMOVE); }

bool TControl::Visible() const {
  HWND window = FImpl->Window;
  return window != nullptr && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void TControl::SetVisible(bool Value) {
  TControlImpl& impl = *FImpl;
  if (impl.Window == nullptr) return;
  if (IsForm(impl)) {
    if (Value) {
      ShowForm(impl);
    } else {
      ::ShowWindow(impl.Window, SW_HIDE);
    }
    return;
  }
  // A child is never activated; one that had the focus leaves it to its
  // parent.
  ::ShowWindow(impl.Window, Value ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Enabled() const { return FImpl->Window != nullptr && ::IsWindowEnabled(FImpl->Window); }

void TControl::SetEnabled(bool Value) {
  HWND window = FImpl->Window;
  if (window == nullptr) return;
  const bool hadFocus = !Value && HasFocusInside(window);
  ::EnableWindow(window, Value ? TRUE : FALSE);
  if (IsForm(*FImpl)) return;
  TControlImpl* form = FormAround(window);
  if (form == nullptr) return;
  if (hadFocus) {
    // A disabled control cannot keep the keys: the form takes them, and
    // gives the focus back when the control is enabled again.
    form->FocusedWindow = window;
    ::SetFocus(form->Window);
  } else if (Value && ::GetFocus() == form->Window && form->FocusedWindow == window) {
    ::SetFocus(window);
  }
}

void TWinControl::SetFocus() {
  HWND window = Impl().Window;
  if (window == nullptr) return;
  if (IsForm(Impl())) {
    if (::IsWindowVisible(window)) ::SetForegroundWindow(window);
    return;
  }
  // The form gives the focus to this control whenever it is activated; if
  // it is active now, the control takes it at once.
  TControlImpl* form = FormAround(window);
  if (form == nullptr) return;
  form->FocusedWindow = window;
  if (::GetActiveWindow() == form->Window && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
    ::SetFocus(window);
}

// A label: a static text that shows "&" as it is, on one line.
TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, MakeControl(TControlKind::Label, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX)) {}
UnicodeString TLabel::Caption() const { return WindowText(WindowOfImpl(*this)); }
void TLabel::SetCaption(const UnicodeString& Value) {
  SetCaptionOf(*this, Value);
  ApplyAutoSize(Impl());
}

// The group box holds its controls as child windows, placed from its own
// top left corner; the Tab key goes into it (WS_EX_CONTROLPARENT).
TGroupBox::TGroupBox(TComponent* AOwner)
    : TWinControl(AOwner, MakeControl(TControlKind::GroupBox, L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN,
                                      WS_EX_CONTROLPARENT)) {}
UnicodeString TGroupBox::Caption() const { return WindowText(WindowOfImpl(*this)); }
void TGroupBox::SetCaption(const UnicodeString& Value) { SetCaptionOf(*this, Value); }

// Every control that takes the focus starts a group of its own: the arrow
// keys do not move the focus between them.
TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner, MakeControl(TControlKind::CheckBox, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP)) {}
UnicodeString TCheckBox::Caption() const { return WindowText(WindowOfImpl(*this)); }
void TCheckBox::SetCaption(const UnicodeString& Value) { SetCaptionOf(*this, Value); }
bool TCheckBox::Checked() const { return Send<LRESULT>(*this, BM_GETCHECK) == BST_CHECKED; }
void TCheckBox::SetChecked(bool Value) { Send<LRESULT>(*this, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED); }
void TCheckBox::SetAlignment(TAlignment Value) {
  HWND window = WindowOfImpl(*this);
  if (window == nullptr) return;
  LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  style = Value == taLeftJustify ? style | BS_LEFTTEXT : style & ~static_cast<LONG_PTR>(BS_LEFTTEXT);
  ::SetWindowLongPtrW(window, GWL_STYLE, style);
  ::InvalidateRect(window, nullptr, TRUE);
}

// An editable combo box (CBS_DROPDOWN): typing changes the edit field only.
TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, MakeControl(TControlKind::ComboBox, L"COMBOBOX",
                                      CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP)) {}
void TComboBox::AddItem(const UnicodeString& Item) {
  const auto added = Send<LRESULT>(*this, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideChars(Item)));
  if (added == CB_ERR || added == CB_ERRSPACE)
    throw EOutOfMemory(u"Out of memory adding \"" + Item + u"\" to a combo box");
}
int TComboBox::ItemCount() const { return std::max(Send<int>(*this, CB_GETCOUNT), 0); }
UnicodeString TComboBox::Item(int Index) const {
  if (Index < 0 || Index >= ItemCount()) return UnicodeString();
  const auto length = Send<LRESULT>(*this, CB_GETLBTEXTLEN, static_cast<WPARAM>(Index));
  if (length <= 0) return UnicodeString();
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  const auto copied =
      Send<LRESULT>(*this, CB_GETLBTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(buffer.data()));
  return copied > 0 ? FromWideChars(buffer.data(), static_cast<size_t>(copied)) : UnicodeString();
}
int TComboBox::ItemIndex() const {
  const auto index = Send<LRESULT>(*this, CB_GETCURSEL);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}
void TComboBox::SetItemIndex(int Index) { Send<LRESULT>(*this, CB_SETCURSEL, static_cast<WPARAM>(Index)); }
UnicodeString TComboBox::Text() const { return WindowText(WindowOfImpl(*this)); }
void TComboBox::SetText(const UnicodeString& Value) { SetCaptionOf(*this, Value); }

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, MakeControl(TControlKind::Button, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP)) {
  Impl().OnCommand = [this](int code) {
    if (code == BN_CLICKED && OnClick) OnClick(this);
  };
}
UnicodeString TButton::Caption() const { return WindowText(WindowOfImpl(*this)); }
void TButton::SetCaption(const UnicodeString& Value) { SetCaptionOf(*this, Value); }

// A smooth bar from 0 to 100 until told otherwise, one step at a time.
TProgressBar::TProgressBar(TComponent* AOwner)
    : TWinControl(AOwner, MakeControl(TControlKind::ProgressBar, PROGRESS_CLASSW, PBS_SMOOTH)) {
  Send<LRESULT>(*this, PBM_SETRANGE32, 0, 100);
  Send<LRESULT>(*this, PBM_SETSTEP, 1);
  Send<LRESULT>(*this, PBM_SETPOS, 0);
}
int TProgressBar::Max() const { return Send<int>(*this, PBM_GETRANGE, FALSE); }
void TProgressBar::SetRange(int AMin, int AMax) {
  Send<LRESULT>(*this, PBM_SETRANGE32, static_cast<WPARAM>(AMin), static_cast<LPARAM>(AMax));
}
int TProgressBar::Position() const { return Send<int>(*this, PBM_GETPOS); }
void TProgressBar::SetPosition(int Value) { Send<LRESULT>(*this, PBM_SETPOS, static_cast<WPARAM>(Value)); }

// A panel is raised and its caption centred until told otherwise.
TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeControl(TControlKind::Panel, PanelClassName(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT)) {}
UnicodeString TPanel::Caption() const { return WindowText(WindowOfImpl(*this)); }
void TPanel::SetCaption(const UnicodeString& Value) { SetCaptionOf(*this, Value); }
void TPanel::SetAlignment(TAlignment Value) { SetPanelAlignment(WindowOfImpl(*this), Value); }
void TPanel::SetBevelOuter(TBevelCut Value) { SetPanelBevel(WindowOfImpl(*this), Value); }
