// The form on Windows: its frame and client area, its window class, its
// showing and centring, the close that may be refused, and the messages it
// posts to itself, through the message loop and the pump.
#include <stdexcept>

#include "ControlsTestSupport.h"
#include "core/Exceptions.h"

using namespace controlstest;

namespace {

using Win32FormTest = ControlsTest;

TEST_F(Win32FormTest, FixedFrameHasTheClientAreaAskedAndOnlyTheButtonsAsked) {
  auto form = MakeInstallerLikeForm(u"TQxFrameForm");
  HWND window = WindowOf(*form);
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);

  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the user could resize a fixed frame";
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);

  // Width and Height are the whole window's.
  RECT outer{};
  ::GetWindowRect(window, &outer);
  EXPECT_EQ(form->Width(), outer.right - outer.left);
  EXPECT_EQ(form->Height(), outer.bottom - outer.top);
  EXPECT_GT(form->Height(), kClientHeight);

  form->SetHeight(120);
  EXPECT_EQ(form->Height(), 120);
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, kClientWidth);

  // A sizeable frame keeps the client area it had.
  form->SetClientSize(kClientWidth, kClientHeight);
  form->SetBorderStyle(bsSizeable);
  EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
}

TEST_F(Win32FormTest, FindWindowFindsTheFormByItsClassUntilItGoes) {
  auto form = std::make_unique<RecordingForm>(u"TQxFindMeForm");
  HWND window = WindowOf(*form);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::FindWindowW(L"TQxFindMeForm", nullptr), window) << "a hidden form is found too";
  // A second form of the same class shares the registered class.
  auto second = std::make_unique<RecordingForm>(u"TQxFindMeForm");
  EXPECT_NE(WindowOf(*second), nullptr);
  second.reset();
  form.reset();
  EXPECT_EQ(::FindWindowW(L"TQxFindMeForm", nullptr), nullptr);
}

TEST_F(Win32FormTest, ClassNamesThatCannotBeTheFormsAreRefusedWithAnError) {
  for (const char16_t* name : {u"", u"Button"}) {
    SCOPED_TRACE(StringToUtf8(name));
    EXPECT_THROW(RecordingForm form(name), EOSError);
  }
}

TEST_F(Win32FormTest, OnShowRunsOnEachShowingBeforeTheFormIsCentred) {
  auto form = MakeInstallerLikeForm(u"TQxShowForm");
  int shows = 0;
  // A layout changed in OnShow (the preparation layout's height) is
  // centred as it is then.
  form->OnShow = [&](TObject* sender) {
    EXPECT_EQ(sender, form.get());
    ++shows;
    form->SetHeight(120);
  };
  form->Show();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(form->Visible());
  form->Show();
  EXPECT_EQ(shows, 1) << "showing a shown form is no new showing";
  form->Hide();
  EXPECT_FALSE(form->Visible());
  form->Show();
  EXPECT_EQ(shows, 2);

  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT outer{};
  ::GetWindowRect(WindowOf(*form), &outer);
  EXPECT_EQ(outer.bottom - outer.top, 120);
  EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
  EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);
  form->Hide();
}

TEST_F(Win32FormTest, CloseQueryCanRefuseAndTheLastFormClosedEndsTheLoop) {
  auto first = std::make_unique<RecordingForm>(u"TQxCloseForm");
  auto second = std::make_unique<RecordingForm>(u"TQxCloseForm");
  bool allow = false;
  int asked = 0;
  first->OnCloseQuery = [&](TObject*, bool& canClose) {
    ++asked;
    canClose = allow;
  };
  first->Show();
  second->Show();

  first->Close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(first->Visible()) << "a refused close leaves the form";
  EXPECT_FALSE(TakeQuit());

  // The system's close (the title bar's button) asks the same.
  ::SendMessageW(WindowOf(*first), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(first->Visible());

  allow = true;
  first->Close();
  EXPECT_FALSE(first->Visible());
  EXPECT_FALSE(TakeQuit()) << "another form is still shown";
  second->Close();
  int exitCode = -1;
  EXPECT_TRUE(TakeQuit(&exitCode));
  EXPECT_EQ(exitCode, 0);
}

// The form posts messages to itself (in OnShow, as the installer does);
// the loop hands them to Dispatch in order, and Dispatch ends the loop.
// Messages of the same numbers that the form did not post itself (sent by
// the system's dialog manager, or posted by another program) never reach
// Dispatch.
TEST_F(Win32FormTest, PostedMessagesReachDispatchThroughTheLoopInOrder) {
  RecordingForm form(u"TQxPostingForm");
  HWND window = WindowOf(form);
  ::SendMessageW(window, WM_USER + 1, 100, 0);  // DM_SETDEFID
  ::SendMessageW(window, WM_USER, 0, 0);        // DM_GETDEFID
  form.OnShow = [&](TObject*) {
    form.PostMessageW(WM_USER + 1);
    ::PostMessageW(window, WM_USER + 7, 0, 0);
    form.PostMessageW(WM_USER + 5);
    form.PostMessageW(WM_USER + 2);
  };
  form.OnDispatch = [&](uint32_t msg) {
    if (msg == WM_USER + 2) form.Close();
  };
  EXPECT_EQ(TheApplication().Run(form), 0);
  EXPECT_EQ(form.Dispatched, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 5, WM_USER + 2}));
  EXPECT_FALSE(form.Visible());
}

TEST_F(Win32FormTest, PendingMessagesAreHandledAndQuitIsLeftForTheLoop) {
  RecordingForm form(u"TQxPumpForm");
  form.PostMessageW(WM_USER + 1);
  ::PostQuitMessage(3);
  ProcessPendingMessages();
  EXPECT_EQ(form.Dispatched, std::vector<uint32_t>{WM_USER + 1});
  int exitCode = -1;
  EXPECT_TRUE(TakeQuit(&exitCode)) << "the pump must not swallow WM_QUIT";
  EXPECT_EQ(exitCode, 3);
}

TEST_F(Win32FormTest, ErrorOfAHandlerReachesWhoeverPumpsTheMessages) {
  RecordingForm form(u"TQxThrowingForm");
  form.OnDispatch = [](uint32_t) { throw std::runtime_error("handler failed"); };
  form.PostMessageW(WM_USER + 1);
  EXPECT_THROW(ProcessPendingMessages(), std::runtime_error);
  ProcessPendingMessages();  // raised once, not again
}

}  // namespace
