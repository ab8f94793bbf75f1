// The installer's message dialogs on Windows: what a request shows (titles,
// Slovenian captions in order, default and escape buttons), the answer of
// each command, the layout, and the real dialog driven through its modal
// loop as a user would: Enter, Escape, an access key, a click, the close
// box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Localization.h"
#include "Startup.h"
#include "win32/MessageDialogLayout.h"
#include "win32/MessageDialogWin32.h"

namespace {

// Tests message dialogs in three steps: a request turned into a model of title, icon, captions and
// answers; text and caption measures turned into a geometry; and a real window shown modally. The
// first two steps are checked with plain values and open no window. For the third, an owner window
// learns that the dialog is waiting, runs the test's action from inside the modal loop, and the
// result comes back when the action closes the dialog. Captions and titles come from shared
// resource strings, so the model and window fixtures localize them before a test body runs.
std::vector<UnicodeString> CaptionsOf(const TMessageDialogModel& model) {
  std::vector<UnicodeString> captions;
  for (const TMessageDialogButton& b : model.Buttons) captions.push_back(b.Caption);
  return captions;
}

class MessageDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override { LocalizeDialogTexts(); }
};

TEST_F(MessageDialogModelTest, EachKindHasItsSlovenianTitleAndIcon) {
  struct Case {
    TMsgDlgType type;
    std::u16string_view title;
    TMessageDialogIcon icon;
  };
  // A custom dialog has no title of its own, so it takes the program name and shows no icon.
  const Case cases[] = {
      {mtWarning, u"Opozorilo", TMessageDialogIcon::Warning},
      {mtError, u"Napaka", TMessageDialogIcon::Error},
      {mtInformation, u"Sporočilo", TMessageDialogIcon::Information},
      {mtConfirmation, u"Potrditev", TMessageDialogIcon::Question},
      {mtCustom, ProgramName, TMessageDialogIcon::None},
  };
  for (const Case& c : cases) {
    const TMessageDialogModel model = MessageDialogModel({u"x", c.type, {mbOK}, 0});
    EXPECT_EQ(model.Title, c.title) << "kind " << c.type;
    EXPECT_EQ(model.Icon, c.icon) << "kind " << c.type;
  }
}

TEST_F(MessageDialogModelTest, ButtonsKeepTheirOrderCaptionsAndAnswers) {
  struct Case {
    TMsgDlgButtons buttons;
    std::vector<UnicodeString> captions;
    std::vector<TModalResult> answers;
    // Both indexes are positions in the requested button order, not command ids: for {mbNo, mbYes}
    // the default is 1 (Yes) and escape is 0 (No).
    size_t defaultIndex;
    size_t escapeIndex;
  };
  // The rows pin down the choice. Yes or OK becomes the default wherever it stands, otherwise the
  // first button does. Escape prefers Cancel to No, and with none of Cancel, No and OK it falls to
  // the last button. Abort, Retry, Ignore therefore gives 0 and 2.
  const Case cases[] = {
      {{mbYes, mbNo}, {u"&Da", u"&Ne"}, {mrYes, mrNo}, 0, 1},
      {{mbOK}, {u"V redu"}, {mrOk}, 0, 0},
      {{mbNo, mbYes}, {u"&Ne", u"&Da"}, {mrNo, mrYes}, 1, 0},
      {{mbYes, mbNo, mbCancel}, {u"&Da", u"&Ne", u"Prekliči"}, {mrYes, mrNo, mrCancel}, 0, 2},
      {{mbCancel, mbOK}, {u"Prekliči", u"V redu"}, {mrCancel, mrOk}, 1, 0},
      {{mbAbort, mbRetry, mbIgnore}, {u"Prekini", u"Ponovi", u"Prezri"}, {mrAbort, mrRetry, mrIgnore}, 0, 2},
      {{mbYesToAll, mbNoToAll, mbAll}, {u"Da za v&se", u"N&e za v&se", u"&Vse"}, {mrYesToAll, mrNoToAll, mrAll}, 0, 2},
      {{mbHelp, mbClose}, {u"Pomoč", u"Zapri"}, {mrHelp, mrClose}, 0, 1},
      // No button at all: the dialog still has one to close it.
      {{}, {u"V redu"}, {mrOk}, 0, 0},
  };
  for (const Case& c : cases) {
    const TMessageDialogModel model = MessageDialogModel({u"x", mtConfirmation, c.buttons, 0});
    EXPECT_EQ(CaptionsOf(model), c.captions);
    std::vector<TModalResult> answers;
    for (const TMessageDialogButton& b : model.Buttons) answers.push_back(b.Result);
    EXPECT_EQ(answers, c.answers);
    // Indexing the first caption is valid for the row without buttons too, since that row expects
    // the added OK.
    EXPECT_EQ(model.DefaultIndex, c.defaultIndex) << "first caption " << StringToUtf8(c.captions[0]);
    EXPECT_EQ(model.EscapeIndex, c.escapeIndex) << "first caption " << StringToUtf8(c.captions[0]);
  }
}

TEST_F(MessageDialogModelTest, CarriageReturnsBreakTheText) {
  // CR LF must count as one break, not two, and a lone CR as a break as well.
  EXPECT_EQ(MessageDialogModel({u"a\r\nb\rc", mtError, {mbOK}, 0}).Text, u"a\nb\nc");
}

TEST_F(MessageDialogModelTest, CommandsAnswerWithTheirButton) {
  // The order Cancel, Yes, No puts the default at index 1 and escape at index 0, so a mix-up of
  // IDOK with the first button would show.
  const TMessageDialogModel model = MessageDialogModel({u"x", mtConfirmation, {mbCancel, mbYes, mbNo}, 0});
  const int first = MessageDialogFirstButtonId;
  // Command ids are this base plus the button's index. IDOK and IDCANCEL are translated to the
  // default and escape buttons, while ids just outside the range give mrNone. So does IDNO,
  // although the model has a No button: its answer is reached through its own id, first + 2.
  const struct {
    int command;
    TModalResult answer;
  } cases[] = {
      {first, mrCancel},  {first + 1, mrYes},  {first + 2, mrNo},
      {IDOK, mrYes},      // Enter: the default button, Yes
      {IDCANCEL, mrCancel},  // Escape: the escape button, Cancel
      {first + 3, mrNone}, {first - 1, mrNone}, {0, mrNone}, {IDNO, mrNone},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageDialogAnswer(model, c.command), c.answer) << "command " << c.command;
}

TEST(MessageDialogLayoutTest, ButtonsShareOneWidthInOneCentredRow) {
  TMessageDialogMeasures m;
  m.AverageCharWidth = 5;
  m.CharHeight = 13;
  m.IconSize = 32;
  m.TextWidth = 400;
  m.TextHeight = 13;
  // All three captions fit the minimum width, so it decides: 50 * 5 / 4 = 62.5, rounded to 63.
  m.CaptionWidths = {20, 14, 30};
  const TMessageDialogGeometry g = LayoutMessageDialog(m);
  ASSERT_EQ(g.Buttons.size(), 3u);
  for (size_t i = 0; i < g.Buttons.size(); ++i) {
    EXPECT_EQ(g.Buttons[i].Width, g.Buttons[0].Width);
    EXPECT_EQ(g.Buttons[i].Top, g.Buttons[0].Top);
    if (i > 0) {
      // Strictly greater, so neighbours must have a gap between them and not merely avoid
      // overlapping.
      EXPECT_GT(g.Buttons[i].Left, g.Buttons[i - 1].Left + g.Buttons[i - 1].Width);
    }
  }
  // The smallest button of the home system: 50 dialog units, a quarter of
  // the average character width each.
  EXPECT_EQ(g.Buttons[0].Width, 63);
  const int leftGap = g.Buttons.front().Left;
  const int rightGap = g.ClientWidth - (g.Buttons.back().Left + g.Buttons.back().Width);
  // An odd amount of spare width cannot be halved evenly, so the gaps may differ by one pixel.
  EXPECT_LE(std::abs(leftGap - rightGap), 1);
  // Below the icon (taller than the one line of text), inside the client.
  EXPECT_GE(g.Buttons[0].Top, g.Icon.Top + g.Icon.Height);
  EXPECT_LE(g.Buttons[0].Top + g.Buttons[0].Height, g.ClientHeight);
}

TEST(MessageDialogLayoutTest, ALongCaptionWidensEveryButtonAndTheDialog) {
  // IconSize keeps its default here, which means a dialog without an icon.
  TMessageDialogMeasures m;
  m.AverageCharWidth = 5;
  m.CharHeight = 13;
  m.TextWidth = 50;
  // The text is much narrower than the buttons, so the client width has to follow the button row:
  // two buttons of 208 already need 416 before any gap.
  m.TextHeight = 26;
  m.CaptionWidths = {200, 10};
  const TMessageDialogGeometry g = LayoutMessageDialog(m);
  // The widest caption sets the common width, 200 plus 8 around it, and the caption of 10 gets the
  // same.
  EXPECT_EQ(g.Buttons[0].Width, 208);
  EXPECT_EQ(g.Buttons[1].Width, 208);
  // If the client were sized from the text alone, centring the row would push the first button to
  // a negative position.
  EXPECT_GE(g.Buttons[0].Left, 0);
  EXPECT_LE(g.Buttons[1].Left + g.Buttons[1].Width, g.ClientWidth);
}

TEST(MessageDialogLayoutTest, TextSitsRightOfTheIconOrAtTheMarginWithout) {
  TMessageDialogMeasures m;
  m.AverageCharWidth = 5;
  m.CharHeight = 13;
  m.TextWidth = 300;
  m.TextHeight = 65;
  m.CaptionWidths = {20};
  const TMessageDialogGeometry plain = LayoutMessageDialog(m);
  EXPECT_EQ(plain.Icon.Width, 0);
  EXPECT_EQ(plain.Text.Left, 10);
  // The one button is narrower than the text, so the text and its two margins set the width: 300 +
  // 20 = 320.
  EXPECT_EQ(plain.ClientWidth, 300 + 2 * 10);

  // The same measures are laid out again, so any difference comes from the icon alone.
  m.IconSize = 32;
  const TMessageDialogGeometry withIcon = LayoutMessageDialog(m);
  EXPECT_EQ(withIcon.Icon.Left, 10);
  EXPECT_GE(withIcon.Text.Left, withIcon.Icon.Left + withIcon.Icon.Width);
  EXPECT_EQ(withIcon.Text.Width, 300);
  EXPECT_EQ(withIcon.Text.Left + withIcon.Text.Width + 10, withIcon.ClientWidth);
  // The text (65) is taller than the icon (32) here, so the button row has to clear the text; in
  // the one-line case above it has to clear the icon.
  EXPECT_GE(withIcon.Buttons[0].Top, withIcon.Text.Top + withIcon.Text.Height);
}

TEST(MessageDialogLayoutTest, TextBreaksAtHalfTheScreen) {
  EXPECT_EQ(MessageDialogTextWidth(1280), 640);
  // A screen width of 0 must still give a positive width, or the text would have no room to be
  // broken into lines.
  EXPECT_GT(MessageDialogTextWidth(0), 0);
}

// The real dialog, shown modally over a hidden window of the test's own.
// Once the dialog waits for the user its owner receives WM_ENTERIDLE, and
// the test acts on the dialog as the user would: the messages it posts go
// through the dialog's own loop.
class MessageDialogWindowTest : public ::testing::Test {
 protected:
  using Action = std::function<void(HWND dialog)>;

  void SetUp() override {
    LocalizeDialogTexts();
    // The static initializer registers the class once per process, because registering the same
    // name again for the next test would fail.
    static const ATOM kClass = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = OwnerProc;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"QxMessageDialogTestOwner";
      return RegisterClassW(&windowClass);
    }();
    ASSERT_NE(kClass, 0);
    // Created without WS_VISIBLE, so the owner never appears on the screen.
    owner_ = CreateWindowExW(0, L"QxMessageDialogTestOwner", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner_, nullptr);
    // Stored after creation, so messages sent during CreateWindowExW find a null pointer and
    // OwnerProc passes them on.
    SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no window to
    // destroy.
    if (owner_ != nullptr) DestroyWindow(owner_);
  }

  // Shows the dialog, runs the action once it waits, and answers what the
  // dialog returned.
  TModalResult Show(const TMessageDialogRequest& request, Action action) {
    // The action must be in place before the call below, which does not return until the dialog
    // closes. Clearing the flag lets one test show several dialogs in turn. An action has to lead
    // to the dialog closing, since it runs once per Show and nothing else here would end the loop.
    action_ = std::move(action);
    acted_ = false;
    return ShowMessageDialogWindow(request, owner_);
  }

  static UnicodeString TextOf(HWND window) {
    // One extra character leaves room for the terminator. The copy returns the length without it,
    // so the resize drops it, and an empty text ends as an empty string.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return UnicodeString(text.begin(), text.end());
  }
  // Null when the index is past the last button, which callers can use to end a loop.
  static HWND Button(HWND dialog, int index) { return GetDlgItem(dialog, MessageDialogFirstButtonId + index); }
  // A key as the dialog's focused control receives it (the dialog itself
  // when none has the focus).
  static void PostKey(HWND dialog, UINT message, WPARAM key) {
    // GetFocus sees the calling thread's windows, and the action runs on the dialog's thread. The
    // focus may be null or outside the dialog, so it is used only when it is a child of it.
    HWND focus = GetFocus();
    PostMessageW(focus != nullptr && IsChild(dialog, focus) ? focus : dialog, message, key, 0);
  }

 private:
  static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageDialogWindowTest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // WM_ENTERIDLE carries the dialog's handle in lParam and is sent whenever the modal loop runs
    // out of messages, so it can arrive many times for one dialog.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && self != nullptr && !self->acted_) {
      // Set before the action runs, so that another idle message arriving meanwhile does not start
      // it again.
      self->acted_ = true;
      self->action_(reinterpret_cast<HWND>(lParam));
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND owner_ = nullptr;
  Action action_;
  bool acted_ = false;
};

TEST_F(MessageDialogWindowTest, ShowsTitleTextAndCaptionsInOrderWithTheDefaultMarked) {
  // The controls exist only while the dialog is up, so the action copies what it sees into these
  // locals and the checks follow after Show returns.
  std::vector<UnicodeString> captions;
  std::vector<bool> isDefault;
  std::vector<int> lefts;
  UnicodeString title, text;
  LOGFONTW font{};
  bool hasIcon = false;
  const TModalResult answer =
      Show({u"Prva vrstica\r\nDruga vrstica", mtConfirmation, {mbYesToAll, mbYes, mbNo, mbNoToAll}, 0},
           [&](HWND dialog) {
             title = TextOf(dialog);
             // Button ids are consecutive from the first, so the walk follows the model's order
             // and stops at the first missing id.
             for (int i = 0; HWND button = Button(dialog, i); ++i) {
               captions.push_back(TextOf(button));
               // The button type is a number in the low bits, not a set of flags, so it is masked
               // and compared whole.
               isDefault.push_back((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
               RECT r;
               GetWindowRect(button, &r);
               lefts.push_back(r.left);
             }
             // The icon and the text are both Static controls, told apart by style. SS_LEFT is 0,
             // so testing for a bit could not find the text.
             for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
               wchar_t className[16] = {};
               GetClassNameW(child, className, 16);
               const LONG style = GetWindowLongW(child, GWL_STYLE);
               if (std::wstring(className) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) hasIcon = true;
               if (std::wstring(className) == L"Static" && (style & SS_TYPEMASK) == SS_LEFT) text = TextOf(child);
             }
             // If the dialog had no font set, GetObjectW would leave the structure zeroed and the
             // face name check would fail.
             GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
             // Posted rather than sent, so the action returns to the dialog's loop before the
             // closing starts.
             PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
           });
  EXPECT_EQ(title, u"Potrditev");
  EXPECT_EQ(text, u"Prva vrstica\nDruga vrstica");
  EXPECT_TRUE(hasIcon);
  EXPECT_EQ(captions, (std::vector<UnicodeString>{u"Da za v&se", u"&Da", u"&Ne", u"N&e za v&se"}));
  // Yes is the default button; no OK.
  EXPECT_EQ(isDefault, (std::vector<bool>{false, true, false, false}));
  // Without this an empty list would pass the loop below unnoticed.
  ASSERT_EQ(lefts.size(), 4u);
  for (size_t i = 1; i < lefts.size(); ++i) EXPECT_GT(lefts[i], lefts[i - 1]);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
  // Closing from the title bar presses the escape button: No, before the
  // last button, because No to All is not one of Cancel, No and OK.
  EXPECT_EQ(answer, mrNo);
}

TEST_F(MessageDialogWindowTest, TheUserAnswersByKeyClickOrClosing) {
  // Each row shows a fresh dialog and answers it once. The access key goes as a plain character
  // without Alt: a button takes no text input, so the dialog matches the character against the
  // captions' underlined letters.
  const struct {
    const char* what;
    TMsgDlgButtons buttons;
    Action action;
    TModalResult answer;
  } cases[] = {
      {"Enter", {mbYes, mbNo}, [](HWND dialog) { PostKey(dialog, WM_KEYDOWN, VK_RETURN); }, mrYes},
      {"Escape", {mbYes, mbNo}, [](HWND dialog) { PostKey(dialog, WM_KEYDOWN, VK_ESCAPE); }, mrNo},
      {"Escape with Cancel", {mbYes, mbNo, mbCancel},
       [](HWND dialog) { PostKey(dialog, WM_KEYDOWN, VK_ESCAPE); }, mrCancel},
      {"Escape with OK alone", {mbOK}, [](HWND dialog) { PostKey(dialog, WM_KEYDOWN, VK_ESCAPE); }, mrOk},
      {"access key N of &Ne", {mbYes, mbNo}, [](HWND dialog) { PostKey(dialog, WM_CHAR, L'n'); }, mrNo},
      {"click on the second", {mbOK, mbCancel},
       [](HWND dialog) { PostMessageW(Button(dialog, 1), BM_CLICK, 0, 0); }, mrCancel},
      {"close box", {mbOK}, [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }, mrOk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show({u"Zaženi aplikacijo kot skrbnik?", mtConfirmation, c.buttons, 0}, c.action), c.answer) << c.what;
  }
}

}  // namespace
