/*
 * Shows a message dialog modally and answers the modal result of the button pressed.
 * ShowMessageDialogWindow turns the request into a model and runs a template without controls;
 * WM_INITDIALOG then measures, lays out and creates the parts, and MessageDialogAnswer turns each
 * command into an answer, which closes the dialog unless it is mrNone. The dialog keeps only a
 * pointer to the model, a local of ShowMessageDialogWindow, which holds because the modal call
 * returns after the dialog has ended. When no dialog can be made, the system's message box shows
 * the same text.
 */
#include "win32/MessageDialogWin32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Appearance.h"
#include "shell/win32/WideText.h"
#include "win32/MessageDialogLayout.h"

namespace {

// The system's message box answers with the same numbers as the modal
// results, which its fallback relies on.
static_assert(IDOK == mrOk && IDCANCEL == mrCancel && IDABORT == mrAbort && IDRETRY == mrRetry &&
              IDIGNORE == mrIgnore && IDYES == mrYes && IDNO == mrNo);
// DialogProc hands command ids to MessageDialogAnswer unchanged, so the layout's own constants
// must equal the ids Windows sends for Enter and Escape.
static_assert(IDOK == MessageDialogOkCommand && IDCANCEL == MessageDialogCancelCommand);

// Both ids stay clear of the button ids, which start at 100, and of IDOK and IDCANCEL.
constexpr int kTextId = 10;
constexpr int kIconId = 11;

// A template holds its strings as UTF-16 units closed by a zero word; an empty text becomes that
// single zero.
void AppendText(std::vector<WORD>& words, const UnicodeString& text) {
  words.insert(words.end(), text.begin(), text.end());
  words.push_back(0);
}

// A dialog template without controls (WM_INITDIALOG makes them, once their
// sizes are measured): a modal frame with a title and a close box, in the
// given font. Its size is set once the parts are laid out.
std::vector<WORD> DialogTemplate(const UnicodeString& title, const TFont& font) {
  DLGTEMPLATE header{};
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_SETFOREGROUND;
  // DLGTEMPLATE takes 18 bytes, so the header fills 9 words and the variable part follows it
  // without a gap.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD));
  std::memcpy(words.data(), &header, sizeof(DLGTEMPLATE));
  words.push_back(0);  // no menu
  words.push_back(0);  // the system's dialog class
  AppendText(words, title);
  // DS_SETFONT makes Windows read a point size and a face name here, in this order.
  words.push_back(static_cast<WORD>(font.Size));
  AppendText(words, font.Name);
  return words;
}

// Measure and BuildDialog both take null from here as "no icon", so the measured icon size and the
// icon control agree.
const wchar_t* SystemIcon(TMessageDialogIcon icon) {
  switch (icon) {
    case TMessageDialogIcon::Warning: return IDI_WARNING;
    case TMessageDialogIcon::Error: return IDI_ERROR;
    case TMessageDialogIcon::Information: return IDI_INFORMATION;
    case TMessageDialogIcon::Question: return IDI_QUESTION;
    case TMessageDialogIcon::None: break;
  }
  return nullptr;
}

// The work area leaves out the taskbar. The whole main screen stands in only when the monitor
// cannot be queried.
RECT WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

// What the dialog's font needs measured: its average character width (as
// the system's dialog units take it), its height, the text broken into
// lines and each button's caption.
TMessageDialogMeasures Measure(HWND dialog, HFONT font, const TMessageDialogModel& model, int textWidth) {
  TMessageDialogMeasures measures;
  HDC dc = GetDC(dialog);
  HGDIOBJ previous = SelectObject(dc, font);
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters{};
  // Half-pixels round up: 52 letters 338 pixels wide give 338 / 26 = 13, then (13 + 1) / 2 = 7 for
  // a true average of 6.5. If the call fails, the default of 6 stays.
  if (GetTextExtentPoint32W(dc, kLetters, 52, &letters)) measures.AverageCharWidth = (letters.cx / 26 + 1) / 2;
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc, &metrics)) measures.CharHeight = metrics.tmHeight;

  RECT text{0, 0, textWidth, 0};
  // DT_CALCRECT draws nothing and sets the rectangle to the size the text needs. DT_NOPREFIX
  // counts "&" as an ordinary character, as SS_NOPREFIX does in the control that shows the text.
  DrawTextW(dc, WideChars(model.Text), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  measures.TextWidth = text.right - text.left;
  measures.TextHeight = text.bottom - text.top;
  for (const TMessageDialogButton& button : model.Buttons) {
    RECT caption{0, 0, 0, 0};
    // DT_NOPREFIX is left out here, so the "&" before an access key adds no width: "&No" measures
    // as "No".
    DrawTextW(dc, WideChars(button.Caption), -1, &caption, DT_CALCRECT | DT_SINGLELINE);
    measures.CaptionWidths.push_back(caption.right - caption.left);
  }
  // The earlier font must be back in the device context before it is released.
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);
  if (SystemIcon(model.Icon) != nullptr) measures.IconSize = GetSystemMetrics(SM_CXICON);
  return measures;
}

// The place is in pixels of the dialog's client area. For a child window the menu parameter
// carries the control's id.
HWND AddChild(HWND dialog, HFONT font, const wchar_t* className, const wchar_t* text, DWORD style, int id,
              const TDialogRect& place) {
  HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, place.Left, place.Top,
                               place.Width, place.Height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  // A new control would draw in the system's font, and the sizes were measured with the dialog's.
  if (child != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// Sizes the dialog around its client area and centres it over its owner
// when the owner shows, else on the owner's (or the main) screen, inside the
// screen's work area.
void PlaceDialog(HWND dialog, int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  // The rectangle grows outwards, so its left and top turn negative; the outer size is therefore
  // taken from the differences.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;

  HWND owner = GetWindow(dialog, GW_OWNER);
  const RECT area = WorkAreaOf(owner != nullptr ? owner : dialog);
  RECT centre = area;
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &centre);
  int left = centre.left + (centre.right - centre.left - width) / 2;
  int top = centre.top + (centre.bottom - centre.top - height) / 2;
  // Taking the maximum last keeps the left and top edges in view when the dialog is larger than
  // the work area. For an area from 0 to 1920 and a width of 400, left ends between 0 and 1520.
  left = std::max(static_cast<int>(area.left), std::min(left, static_cast<int>(area.right) - width));
  top = std::max(static_cast<int>(area.top), std::min(top, static_cast<int>(area.bottom) - height));
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: sizes need the font, places need the sizes, and the controls need the places.
// The buttons are created in the model's order, which is also the order Tab follows.
void BuildDialog(HWND dialog, const TMessageDialogModel& model) {
  // The dialog manager made this font from the template and frees it with the dialog, so it is not
  // deleted here.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HWND owner = GetWindow(dialog, GW_OWNER);
  const RECT area = WorkAreaOf(owner != nullptr ? owner : dialog);
  const TMessageDialogMeasures measures =
      Measure(dialog, font, model, MessageDialogTextWidth(area.right - area.left));
  const TMessageDialogGeometry geometry = LayoutMessageDialog(measures);

  if (const wchar_t* icon = SystemIcon(model.Icon)) {
    HWND iconControl = AddChild(dialog, font, L"STATIC", nullptr, SS_ICON, kIconId, geometry.Icon);
    SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
  }
  AddChild(dialog, font, L"STATIC", WideChars(model.Text), SS_LEFT | SS_NOPREFIX, kTextId, geometry.Text);
  HWND defaultButton = nullptr;
  for (size_t i = 0; i < model.Buttons.size(); ++i) {
    const bool isDefault = i == model.DefaultIndex;
    // WS_GROUP on the first button alone joins the buttons into one group for the arrow keys,
    // while WS_TABSTOP lets Tab stop at each.
    const DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = AddChild(dialog, font, L"BUTTON", WideChars(model.Buttons[i].Caption), style,
                           MessageDialogFirstButtonId + static_cast<int>(i), geometry.Buttons[i]);
    if (isDefault) defaultButton = button;
  }
  // Names the button Enter presses while the focus is on no push button; a DefaultIndex of 1 gives
  // id 101.
  SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(MessageDialogFirstButtonId + model.DefaultIndex), 0);
  PlaceDialog(dialog, geometry.ClientWidth, geometry.ClientHeight);
  // Moving the focus by this message, not by SetFocus, lets the dialog manager keep the default
  // button's border in step. TRUE says that the parameter is a window handle.
  if (defaultButton != nullptr) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(defaultButton), TRUE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored before the controls are built, so that a command sent meanwhile finds the model.
      // Until then the slot is 0 and WM_COMMAND is turned away.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      BuildDialog(dialog, *reinterpret_cast<const TMessageDialogModel*>(lParam));
      return FALSE;  // the focus is on the default button already
    case WM_COMMAND: {
      const auto* model = reinterpret_cast<const TMessageDialogModel*>(GetWindowLongPtrW(dialog, DWLP_USER));
      // BN_CLICKED is 0, which the commands for Enter, Escape and the close box carry too, so they
      // pass along with real clicks.
      if (model == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
      const TModalResult answer = MessageDialogAnswer(*model, LOWORD(wParam));
      if (answer != mrNone) EndDialog(dialog, answer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The system's message box with the standard buttons nearest to the
// request's, for when the dialog of our own cannot be made.
TModalResult ShowSystemMessageBox(const TMessageDialogRequest& request, const TMessageDialogModel& model,
                                  HWND owner) {
  const auto has = [&](TMsgDlgBtn b) {
    return std::find(request.Buttons.begin(), request.Buttons.end(), b) != request.Buttons.end();
  };
  // The fuller sets are tested first: Yes, No and Cancel give MB_YESNOCANCEL, and Retry with
  // Cancel is caught before a lone Retry falls to MB_ABORTRETRYIGNORE. A request that matches
  // nothing keeps the single OK.
  UINT type = MB_OK;
  if (has(mbYes) && has(mbNo)) {
    type = has(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  } else if (has(mbRetry) && has(mbCancel)) {
    type = MB_RETRYCANCEL;
  } else if (has(mbAbort) || has(mbRetry) || has(mbIgnore)) {
    type = MB_ABORTRETRYIGNORE;
  } else if (has(mbCancel)) {
    type = MB_OKCANCEL;
  }
  switch (model.Icon) {
    case TMessageDialogIcon::Warning: type |= MB_ICONWARNING; break;
    case TMessageDialogIcon::Error: type |= MB_ICONERROR; break;
    case TMessageDialogIcon::Information: type |= MB_ICONINFORMATION; break;
    case TMessageDialogIcon::Question: type |= MB_ICONQUESTION; break;
    case TMessageDialogIcon::None: break;
  }
  const int answer = MessageBoxW(owner, WideChars(model.Text), WideChars(model.Title), type | MB_SETFOREGROUND);
  // MessageBoxW returns 0 when it fails, which counts as cancelling. Other answers need no
  // translation, as the assertion on the ids above guarantees.
  return answer > 0 ? answer : mrCancel;
}

// Returning FALSE ends the enumeration at the first visible window; without one, the caller's null
// stays.
BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM found) {
  if (!IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND DialogOwner() {
  // GetActiveWindow knows only windows of the calling thread and gives null while another program
  // is in front, hence the search below.
  if (HWND active = GetActiveWindow()) return active;
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindVisibleWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

TModalResult ShowMessageDialogWindow(const TMessageDialogRequest& Request, HWND Owner) {
  const TMessageDialogModel model = MessageDialogModel(Request);
  const std::vector<WORD> dialogTemplate = DialogTemplate(model.Title, InstallerFont());
  const INT_PTR answer =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                              Owner, DialogProc, reinterpret_cast<LPARAM>(&model));
  // -1 when the dialog could not be made, 0 when its owner is no window:
  // the text still has to reach the user.
  if (answer == -1 || answer == 0) return ShowSystemMessageBox(Request, model, IsWindow(Owner) ? Owner : nullptr);
  return static_cast<TModalResult>(answer);
}

TModalResult ExecMessageDialog(const TMessageDialogRequest& Request) {
  return ShowMessageDialogWindow(Request, DialogOwner());
}
