// What the tests of the Windows controls share: the application object,
// a queue emptied between cases, and a form laid out as the installer lays
// out its own (fixed frame, Tahoma 8, a group box of check boxes).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "controls/Controls.h"
#include "controls/win32/Win32Controls.h"

namespace controlstest {

inline constexpr int kClientWidth = 602;
inline constexpr int kClientHeight = 269;

// The one application object of the test program.
inline TApplication& TheApplication() {
  static int argc = 1;
  static char name[] = "test_controls";
  static char* argv[] = {name, nullptr};
  static TApplication application(argc, argv);
  return application;
}

// Drops whatever an earlier case left in the queue, WM_QUIT included.
inline void DrainQueue() {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// True when a WM_QUIT waits in the queue; it is taken off.
inline bool TakeQuit(int* exitCode = nullptr) {
  MSG msg{};
  if (!::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  if (exitCode != nullptr) *exitCode = static_cast<int>(msg.wParam);
  return true;
}

// A form that records the messages that reach Dispatch.
class RecordingForm : public TForm {
 public:
  explicit RecordingForm(const UnicodeString& className) : TForm(nullptr, className) {}
  std::vector<uint32_t> Dispatched;
  std::function<void(uint32_t)> OnDispatch;

 protected:
  void Dispatch(uint32_t Msg) override {
    Dispatched.push_back(Msg);
    if (OnDispatch) OnDispatch(Msg);
  }
};

// The installer's frame: fixed single border, system menu and minimise
// button, centred, Tahoma 8 points, a client area of 602 by 269.
inline std::unique_ptr<RecordingForm> MakeInstallerLikeForm(const UnicodeString& className) {
  auto form = std::make_unique<RecordingForm>(className);
  form->SetBorderStyle(bsSingle);
  form->SetBorderIcons(biSystemMenu | biMinimize);
  form->SetPosition(poScreenCenter);
  form->SetFont({u"Tahoma", 8});
  form->SetClientSize(kClientWidth, kClientHeight);
  return form;
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApplication();
    DrainQueue();
  }
  void TearDown() override { DrainQueue(); }
};

// The window's rectangle in the client area of another window.
inline RECT RectIn(HWND window, HWND reference) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline UnicodeString Text(const wchar_t* wide) { return UnicodeString(reinterpret_cast<const char16_t*>(wide)); }

}  // namespace controlstest
