// The shell's Windows services that need no second process: the special
// folders, the administrator test, window lookup by class, and the file
// operations on wide names.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "core/Exceptions.h"
#include "shell/Files.h"
#include "shell/Paths.h"
#include "shell/SpecialFolders.h"
#include "shell/UserRights.h"
#include "shell/WindowLookup.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

UnicodeString Text(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return UnicodeString(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

UnicodeString EnvironmentText(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  return length < MAX_PATH ? Text(fs::path(std::wstring(value, length))) : UnicodeString();
}

// The user's folders as the system tells them: local application data is
// %LOCALAPPDATA% (under Wine C:\users\<name>\AppData\Local), the desktop a
// folder "Desktop" (C:\users\<name>\Desktop; on Windows it may be moved,
// into OneDrive for one, but keeps its name).
TEST(SpecialFoldersTest, UserFoldersAreTheSystems) {
  UnicodeString local;
  ASSERT_TRUE(platform::SHGetSpecialFolderPathW(local, CSIDL_LOCAL_APPDATA, false));
  const UnicodeString expectedLocal = EnvironmentText(L"LOCALAPPDATA");
  ASSERT_FALSE(expectedLocal.empty());
  EXPECT_TRUE(SameTextAscii(local, expectedLocal)) << StringToUtf8(local);

  UnicodeString desktop;
  ASSERT_TRUE(platform::SHGetSpecialFolderPathW(desktop, CSIDL_DESKTOPDIRECTORY, false));
  EXPECT_TRUE(SameTextAscii(Text(fs::path(Text(desktop)).filename()), u"Desktop")) << StringToUtf8(desktop);

  for (const UnicodeString& folder : {local, desktop}) {
    SCOPED_TRACE(StringToUtf8(folder));
    EXPECT_TRUE(fs::path(ToFsPath(folder)).is_absolute());
    EXPECT_NE(folder.back(), u'\\');
    EXPECT_TRUE(fs::is_directory(ToFsPath(folder)));
  }
}

// Only the folders that every system knows: CSIDL_APPDATA (26) is one that
// Windows has and Linux has not.
TEST(SpecialFoldersTest, OtherNumbersAnswerNothing) {
  for (const int folder : {26, -1, 9999}) {
    SCOPED_TRACE(folder);
    UnicodeString path = u"left over";
    EXPECT_FALSE(platform::SHGetSpecialFolderPathW(path, folder, true));
    EXPECT_TRUE(path.empty());
  }
}

TEST(UserRightsTest, AdministratorTestAnswers) {
  const int admin = platform::IsUserAnAdmin();
  EXPECT_TRUE(admin == 0 || admin == 1);
  SetUserAnAdminOverride(admin == 0);
  EXPECT_EQ(platform::IsUserAnAdmin(), admin == 0 ? 1 : 0);
  SetUserAnAdminOverride(std::nullopt);
  EXPECT_EQ(platform::IsUserAnAdmin(), admin);
}

// Running under Wine, whose display driver may be missing.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A hidden top-level window of a class registered for the test alone.
class WindowLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    className_ = L"QxShellTest_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_.c_str();
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    window_ = ::CreateWindowExW(0, className_.c_str(), L"Okno \u010D\u0161\u017E", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window_ == nullptr && UnderWine())
      GTEST_SKIP() << "Wine has no display driver here: run under Xvfb, or set the null driver "
                      "(HKCU\\Software\\Wine\\Drivers, Graphics=null)";
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_ != nullptr) ::DestroyWindow(window_);
    ::UnregisterClassW(className_.c_str(), ::GetModuleHandleW(nullptr));
  }

  UnicodeString ClassName() const { return Text(fs::path(className_)); }

  std::wstring className_;
  HWND window_ = nullptr;
};

TEST_F(WindowLookupTest, FindsAHiddenWindowByItsClassInAnyCase) {
  EXPECT_EQ(platform::FindWindowW(ClassName()), window_);
  EXPECT_EQ(platform::FindWindowW(UpperCaseAscii(ClassName())), window_);
  EXPECT_EQ(platform::FindWindowW(LowerCaseAscii(ClassName())), window_);
  EXPECT_EQ(platform::GetWindowTitle(window_), u"Okno \u010D\u0161\u017E");
  EXPECT_TRUE(platform::SetForegroundWindow(window_));
}

TEST_F(WindowLookupTest, UnknownClassFindsNothing) {
  EXPECT_EQ(platform::FindWindowW(ClassName() + u"_none"), nullptr);
  EXPECT_EQ(platform::FindWindowW(u""), nullptr);
}

// The class is the one the window was created with: naming it answers
// true, naming another false, and nothing changes.
TEST_F(WindowLookupTest, WindowClassCannotChange) {
  const std::string own = StringToUtf8(ClassName());
  EXPECT_TRUE(platform::SetWindowClass(window_, "instance", own));
  EXPECT_FALSE(platform::SetWindowClass(window_, "instance", own + "_other"));
  EXPECT_EQ(platform::FindWindowW(ClassName()), window_);
}

TEST_F(WindowLookupTest, ADestroyedWindowIsGone) {
  const HWND gone = window_;
  ASSERT_TRUE(::DestroyWindow(window_));
  window_ = nullptr;
  EXPECT_EQ(platform::FindWindowW(ClassName()), nullptr);
  EXPECT_FALSE(platform::SetForegroundWindow(gone));
  EXPECT_FALSE(platform::SetWindowClass(gone, "instance", StringToUtf8(ClassName())));
  EXPECT_EQ(platform::GetWindowTitle(gone), u"");
  EXPECT_FALSE(platform::SetForegroundWindow(nullptr));
}

// File operations on names beyond ASCII, with the system's separator.
class ShellFilesTest : public ::testing::Test {
 protected:
  UnicodeString Name(const wchar_t* name) const { return Text(temp_.path() / name); }

  TempDir temp_;
};

TEST_F(ShellFilesTest, WideNamesRoundTrip) {
  const UnicodeString name = Name(L"\u010D\u0161\u017E \U0001F600.txt");
  EXPECT_EQ(Text(ToFsPath(name)), name);
  WriteFile(ToFsPath(name), "x");
  EXPECT_TRUE(fs::exists(temp_.path() / L"\u010D\u0161\u017E \U0001F600.txt"));
}

TEST_F(ShellFilesTest, MoveReplacesTheTarget) {
  const UnicodeString from = Name(L"nov\u00E1.txt");
  const UnicodeString to = Name(L"star\u00E1.txt");
  WriteFile(ToFsPath(from), "new");
  WriteFile(ToFsPath(to), "old");
  int error = 0;
  ASSERT_TRUE(MoveFileReplacing(from, to, &error)) << error;
  EXPECT_EQ(ReadFile(ToFsPath(to)), "new");
  EXPECT_FALSE(fs::exists(ToFsPath(from)));
}

// The reason is the system's error code, which SysErrorMessage words.
TEST_F(ShellFilesTest, MoveTellsWhyItFailed) {
  int error = 0;
  EXPECT_FALSE(MoveFileReplacing(Name(L"missing.txt"), Name(L"target.txt"), &error));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

  // A file that is open without FILE_SHARE_DELETE cannot be renamed.
  const UnicodeString held = Name(L"held.txt");
  WriteFile(ToFsPath(held), "held");
  const HANDLE handle = ::CreateFileW(ToFsPath(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  error = 0;
  EXPECT_FALSE(MoveFileReplacing(held, Name(L"moved.txt"), &error));
  EXPECT_EQ(error, ERROR_SHARING_VIOLATION) << StringToUtf8(SysErrorMessage(error));
  ::CloseHandle(handle);
  EXPECT_TRUE(MoveFileReplacing(held, Name(L"moved.txt")));
}

TEST_F(ShellFilesTest, FolderChainsAndCopiesTakeBackslashes) {
  const UnicodeString deep = Name(L"a\u010D\\b \u0161\\c");
  int error = 0;
  ASSERT_TRUE(ForceDirectories(deep + u"\\", &error)) << error;
  EXPECT_TRUE(fs::is_directory(ToFsPath(deep)));
  EXPECT_TRUE(ForceDirectories(deep));

  const UnicodeString source = Name(L"vir \u017E.txt");
  WriteFile(ToFsPath(source), "content");
  const UnicodeString copy = deep + u"\\kopija \u017E.txt";
  WriteFile(ToFsPath(copy), "older and longer");
  ASSERT_TRUE(CopyFileOverwriting(source, copy, &error)) << error;
  EXPECT_EQ(ReadFile(ToFsPath(copy)), "content");
}

// A file where a folder of the chain should be, a missing source, a name
// the file system refuses: each fails with the system's reason.
TEST_F(ShellFilesTest, FolderChainsAndCopiesTellWhyTheyFailed) {
  const UnicodeString file = Name(L"file");
  WriteFile(ToFsPath(file), "x");
  int error = 0;
  EXPECT_FALSE(ForceDirectories(file, &error));
  EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
  error = 0;
  EXPECT_FALSE(ForceDirectories(file + u"\\below\\deeper", &error));
  EXPECT_NE(error, 0);
  error = 0;
  EXPECT_FALSE(ForceDirectories(Name(L"bad|name"), &error));
  EXPECT_EQ(error, ERROR_INVALID_NAME);
  error = 0;
  EXPECT_FALSE(ForceDirectories(u"", &error));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  error = 0;
  EXPECT_FALSE(CopyFileOverwriting(Name(L"missing"), Name(L"copy"), &error));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SysErrorMessage(error).empty());
}

}  // namespace
