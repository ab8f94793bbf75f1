// The controls on Windows: where they land (inside a group box, parented
// late, taken out of their parent), the check box, the editable combo box,
// the button's click wherever it sits, the form's font handed down, the
// label's own width, the Tab key's order, and the progress bar and panel.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ControlsTestSupport.h"

using namespace controlstest;

namespace {

using Win32ControlTest = ControlsTest;

// The installer's group box of module check boxes, with one check box.
struct GroupFixture {
  std::unique_ptr<RecordingForm> form = MakeInstallerLikeForm(u"TQxGroupForm");
  TGroupBox* group = nullptr;
  TCheckBox* box = nullptr;

  GroupFixture() {
    group = new TGroupBox(form.get());
    group->SetParent(form.get());
    group->SetCaption(u"Programi");
    group->SetBounds(14, 76, 573, 113);
    box = new TCheckBox(form.get());
    box->SetParent(group);
    box->SetBounds(22, 36, 137, 17);
    box->SetCaption(u"Lumarija");
  }
};

TEST_F(Win32ControlTest, ControlsLandWhereLaidOutInsideTheirParent) {
  GroupFixture fixture;
  HWND form = WindowOf(*fixture.form);
  EXPECT_EQ(fixture.box->Left(), 22);
  EXPECT_EQ(fixture.box->Top(), 36);
  EXPECT_EQ(fixture.box->Width(), 137);
  EXPECT_EQ(fixture.box->Height(), 17);
  // Inside the group box, from its top left corner.
  const RECT inForm = RectIn(WindowOf(*fixture.box), form);
  EXPECT_EQ(inForm.left, 14 + 22);
  EXPECT_EQ(inForm.top, 76 + 36);

  // A control laid out before it has a parent keeps its place once it has
  // one.
  auto* button = new TButton(fixture.form.get());
  button->SetBounds(264, 201, 75, 25);
  EXPECT_EQ(button->Left(), 264);
  EXPECT_EQ(button->Top(), 201);
  button->SetParent(fixture.form.get());
  const RECT buttonRect = RectIn(WindowOf(*button), form);
  EXPECT_EQ(buttonRect.left, 264);
  EXPECT_EQ(buttonRect.top, 201);
  EXPECT_EQ(buttonRect.right - buttonRect.left, 75);
  EXPECT_EQ(buttonRect.bottom - buttonRect.top, 25);

  fixture.box->SetTop(66);
  EXPECT_EQ(RectIn(WindowOf(*fixture.box), form).top, 76 + 66);
}

TEST_F(Win32ControlTest, ControlWithoutParentIsNoWindowOfItsOwn) {
  GroupFixture fixture;
  HWND box = WindowOf(*fixture.box);
  fixture.box->SetParent(nullptr);
  EXPECT_EQ(fixture.box->Parent(), nullptr);
  EXPECT_TRUE(::GetWindowLongPtrW(box, GWL_STYLE) & WS_CHILD);
  EXPECT_NE(::GetAncestor(box, GA_ROOT), box);
  EXPECT_FALSE(::IsChild(WindowOf(*fixture.form), box));
  EXPECT_FALSE(::IsWindowVisible(box));
  // A control made and never parented is none either.
  TLabel loose(nullptr);
  EXPECT_NE(::GetAncestor(WindowOf(loose), GA_ROOT), WindowOf(loose));
}

TEST_F(Win32ControlTest, CheckBoxTogglesOnClickAndShowsItsCaptionLeftOfTheBox) {
  GroupFixture fixture;
  HWND box = WindowOf(*fixture.box);
  fixture.box->SetChecked(true);
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_FALSE(fixture.box->Checked());
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_TRUE(fixture.box->Checked());
  fixture.box->SetChecked(false);
  EXPECT_FALSE(fixture.box->Checked());

  fixture.box->SetAlignment(taLeftJustify);
  EXPECT_TRUE(::GetWindowLongPtrW(box, GWL_STYLE) & BS_LEFTTEXT);
  fixture.box->SetAlignment(taRightJustify);
  EXPECT_FALSE(::GetWindowLongPtrW(box, GWL_STYLE) & BS_LEFTTEXT);
  EXPECT_EQ(fixture.box->Caption(), u"Lumarija");
}

TEST_F(Win32ControlTest, ComboBoxTextCanBeChosenOrTypedAndTypingAddsNoItem) {
  auto form = MakeInstallerLikeForm(u"TQxComboForm");
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->AddItem(u"C:\\ProgramData\\QX sistemi");
  combo->AddItem(u"D:\\Čšž mapa");
  combo->SetItemIndex(0);
  combo->SetBounds(14, 42, 573, 21);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), u"C:\\ProgramData\\QX sistemi");
  EXPECT_EQ(combo->Item(1), u"D:\\Čšž mapa");
  EXPECT_EQ(combo->Item(2), u"");
  EXPECT_EQ(combo->Item(-1), u"");
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), u"D:\\Čšž mapa");
  EXPECT_LT(combo->Height(), 40) << "the drop-down list is not part of the field's height";

  // Typed into the edit field, key by key, over the chosen text.
  HWND edit = ::FindWindowExW(WindowOf(*combo), nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  const std::u16string typed = u"E:\\Žaga";
  for (char16_t c : typed) ::SendMessageW(edit, WM_CHAR, c, 1);
  EXPECT_EQ(combo->Text(), typed);
  EXPECT_EQ(combo->ItemCount(), 2);
  EXPECT_EQ(combo->Item(0), u"C:\\ProgramData\\QX sistemi");

  combo->SetText(u"F:\\Apps\\");
  EXPECT_EQ(combo->Text(), u"F:\\Apps\\");
  EXPECT_EQ(combo->ItemCount(), 2);
}

// BN_CLICKED goes to the button's parent window: the form, a group box
// (which passes no notification on by itself), or the hidden holder of the
// controls without a parent.
TEST_F(Win32ControlTest, ButtonClickReachesOnClickWhereverTheButtonSits) {
  enum Place { kOnForm, kInGroupBox, kWithoutParent };
  for (Place place : {kOnForm, kInGroupBox, kWithoutParent}) {
    SCOPED_TRACE(place);
    GroupFixture fixture;
    auto* button = new TButton(fixture.form.get());
    if (place == kOnForm) button->SetParent(fixture.form.get());
    if (place == kInGroupBox) button->SetParent(fixture.group);
    button->SetBounds(400, 60, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    };
    ::SendMessageW(WindowOf(*button), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
  }
}

TEST_F(Win32ControlTest, FormFontReachesEveryControlAlsoThoseParentedLater) {
  const TFont tahoma{u"Tahoma", 8};
  HFONT font = FontOf(tahoma);
  EXPECT_EQ(FontOf(tahoma), font) << "one handle per font";
  LOGFONTW description{};
  ASSERT_EQ(::GetObjectW(font, sizeof description, &description), static_cast<int>(sizeof description));
  EXPECT_EQ(description.lfHeight, -11);
  EXPECT_EQ(Text(description.lfFaceName), u"Tahoma");

  GroupFixture fixture;  // the font set before its controls came
  const auto fontOf = [](const TControl& control) {
    return reinterpret_cast<HFONT>(::SendMessageW(WindowOf(control), WM_GETFONT, 0, 0));
  };
  EXPECT_EQ(fontOf(*fixture.group), font);
  EXPECT_EQ(fontOf(*fixture.box), font);
  // A group box filled before it is parented brings its controls along.
  auto* group = new TGroupBox(fixture.form.get());
  auto* box = new TCheckBox(fixture.form.get());
  box->SetParent(group);
  group->SetParent(fixture.form.get());
  EXPECT_EQ(fontOf(*box), font);

  // A font set after the controls came reaches them too.
  fixture.form->SetFont({u"Tahoma", 10});
  EXPECT_EQ(fontOf(*fixture.box), FontOf({u"Tahoma", 10}));
}

TEST_F(Win32ControlTest, LabelIsAsWideAsItsTextButNeverNarrowerThanLaidOut) {
  auto form = MakeInstallerLikeForm(u"TQxLabelForm");
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetBounds(14, 23, 98, 13);
  label->SetCaption(u"a");
  EXPECT_EQ(label->Width(), 98);
  EXPECT_EQ(label->Height(), 13);

  const UnicodeString path = u"C:\\ProgramData\\QX sistemi\\Namestitev\\UpdateTAVO.db3";
  label->SetCaption(path);
  HDC dc = ::GetDC(WindowOf(*label));
  HGDIOBJ previous = ::SelectObject(dc, FontOf({u"Tahoma", 8}));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(path.c_str()), static_cast<int>(path.size()), &extent);
  ::SelectObject(dc, previous);
  ::ReleaseDC(WindowOf(*label), dc);
  EXPECT_GT(extent.cx, 98);
  EXPECT_EQ(label->Width(), extent.cx);
  EXPECT_EQ(label->Caption(), path);
}

// The Tab key goes through the controls in the order they were parented,
// and Enter presses the focused button; the dialog manager's own messages
// (DM_GETDEFID, DM_SETDEFID) never reach Dispatch.
TEST_F(Win32ControlTest, DialogKeysFollowTheOrderOfParentingAndEnterPressesTheButton) {
  GroupFixture fixture;
  RecordingForm& form = *fixture.form;
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  combo->SetBounds(14, 42, 573, 21);
  // The group box and its check box came first.
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(264, 201, 75, 25);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  fixture.box->SetFocus();
  form.Show();
  ProcessPendingMessages();
  if (::GetActiveWindow() != WindowOf(form)) GTEST_SKIP() << "the window system did not activate the form";
  ASSERT_EQ(::GetFocus(), WindowOf(*fixture.box));

  const auto press = [](WPARAM key) {
    HWND focus = ::GetFocus();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    ProcessPendingMessages();
  };
  press(VK_TAB);
  EXPECT_EQ(::GetAncestor(::GetFocus(), GA_PARENT), WindowOf(*combo)) << "the combo box's edit field";
  press(VK_TAB);
  EXPECT_EQ(::GetFocus(), WindowOf(*button));
  press(VK_RETURN);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(form.Dispatched.empty());

  // A button disabled while it has the focus leaves it to the form, and
  // takes it back when enabled.
  button->SetEnabled(false);
  EXPECT_EQ(::GetFocus(), WindowOf(form));
  button->SetEnabled(true);
  EXPECT_EQ(::GetFocus(), WindowOf(*button));
  form.Hide();
}

TEST_F(Win32ControlTest, ProgressBarAndPanelKeepWhatTheyAreGiven) {
  auto form = MakeInstallerLikeForm(u"TQxProgressForm");
  auto* bar = new TProgressBar(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(16, 233, 570, 8);
  EXPECT_EQ(bar->Max(), 100);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetRange(0, 2500);
  bar->SetPosition(1200);
  EXPECT_EQ(bar->Max(), 2500);
  EXPECT_EQ(bar->Position(), 1200);
  EXPECT_TRUE(::GetWindowLongPtrW(WindowOf(*bar), GWL_STYLE) & PBS_SMOOTH);

  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(16, 241, 570, 21);
  panel->SetBevelOuter(bvNone);
  panel->SetAlignment(taLeftJustify);
  panel->SetCaption(u"Nameščam Lumarija\\Prg\\Lumar.exe");
  EXPECT_EQ(panel->Caption(), u"Nameščam Lumarija\\Prg\\Lumar.exe");
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(WindowOf(*panel), WM_GETFONT, 0, 0)), FontOf({u"Tahoma", 8}));
  panel->SetTop(42);
  EXPECT_EQ(panel->Top(), 42);
  panel->Hide();
  EXPECT_FALSE(panel->Visible());
  panel->SetEnabled(false);
  EXPECT_FALSE(panel->Enabled());
}

}  // namespace
