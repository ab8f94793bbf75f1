// The Windows launcher and command line, end to end: this test program
// starts itself as the child (a first argument puts it in the child's
// part, below), and the child writes back what it received. So each case
// goes the whole way: the arguments are quoted into a command line,
// CreateProcessW or ShellExecuteExW starts the program, and the child splits
// its command line with CommandLineToArgvW.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "shell/CommandLine.h"
#include "shell/Launcher.h"
#include "shell/Paths.h"
#include "shell/UserRights.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The child's arguments: this marker, the file to write, the exit code,
// what to do first ("go" at once, "wait" for the file's ".go" companion,
// "print" a line on its standard output), then the arguments under test.
constexpr char16_t kChildMarker[] = u"--qx-shell-test-child";
constexpr int kChildFixedArguments = 4;

fs::path FsPath(const UnicodeString& name) { return ToFsPath(name); }
UnicodeString Text(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return UnicodeString(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

// What the child writes: its working folder, its own file, and each
// argument under test in brackets, one a line (UTF-8).
std::string Report(const UnicodeString& folder, const UnicodeString& program,
                   const std::vector<UnicodeString>& args) {
  std::string text = StringToUtf8(folder) + "\n" + StringToUtf8(program) + "\n";
  for (const UnicodeString& arg : args) text += "[" + StringToUtf8(arg) + "]\n";
  return text;
}

// The child's part, run before GoogleTest starts when the marker leads the
// arguments. A command line that holds the marker although the split did
// not find it first ends at once with 99, so that a broken split can never
// start the tests again in a child, and those a child of their own.
void RunAsChild() {
  const std::wstring_view marker(reinterpret_cast<const wchar_t*>(kChildMarker));
  if (std::wstring_view(::GetCommandLineW()).find(marker) == std::wstring_view::npos) return;
  if (ParamCount() < kChildFixedArguments || ParamStr(1) != kChildMarker) ::ExitProcess(99);
  const fs::path out = FsPath(ParamStr(2));
  int64_t exitCode = 0;
  if (!TryStrToInt64(ParamStr(3), exitCode)) ::ExitProcess(98);
  if (ParamStr(4) == u"print") {
    const char line[] = "printed by the child\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof line - 1, &written, nullptr);
  }
  if (ParamStr(4) == u"wait") {
    fs::path go = out;
    go += ".go";
    for (int i = 0; i < 200 && !fs::exists(go); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<UnicodeString> args;
  for (int i = kChildFixedArguments + 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
  // Written aside and renamed, so that the file appears whole.
  fs::path partial = out;
  partial += ".partial";
  WriteFile(partial, Report(Text(fs::current_path()), ProgramFileName(), args));
  fs::rename(partial, out);
  ::ExitProcess(static_cast<UINT>(exitCode));
}

const bool kChildChecked = (RunAsChild(), true);

// Waits up to ten seconds for a file to appear.
bool AwaitFile(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path);
}

class WindowsLauncherTest : public ::testing::Test {
 protected:
  WindowsLauncherTest() { fs::create_directories(work()); }

  // A working folder whose name needs quoting and the wide calls.
  fs::path work() const { return temp_.path() / L"delovna mapa \u010D\u0161\u017E"; }
  fs::path out() const { return temp_.path() / "out.txt"; }

  // A request that starts this program as the child.
  TLaunchRequest ChildRequest(const std::vector<UnicodeString>& args, int exitCode = 0,
                              const UnicodeString& first = u"go") const {
    TLaunchRequest request;
    request.FileName = ProgramFileName();
    request.Arguments = {kChildMarker, Text(out()), IntToStr(exitCode), first};
    request.Arguments.insert(request.Arguments.end(), args.begin(), args.end());
    request.Directory = Text(work());
    return request;
  }

  std::string Expected(const std::vector<UnicodeString>& args, const UnicodeString& program) const {
    return Report(Text(work()), program, args);
  }

  TempDir temp_;
};

// Each list goes into a command line and must come out of the child's split
// as it went in.
struct ArgumentCase {
  const char* what;
  std::vector<UnicodeString> args;
};

const ArgumentCase kArgumentCases[] = {
    {"none", {}},
    {"plain words", {u"one", u"/SILENT", u"-x=1"}},
    {"blanks and tabs", {u"a b", u"tab\there", u"  leading and trailing  "}},
    {"empty arguments", {u"", u"between", u""}},
    {"quotes", {u"say \"hi\"", u"\"", u"\"\"", u"a\"b c"}},
    {"backslashes", {u"C:\\Program Files\\", u"a\\\\b", u"\\\"", u"end\\\\", u"\\\\\\\"x", u"\\"}},
    {"installer folder", {uR"(/DIR=C:\Program Files\Tavo "b"\)"}},
    {"beyond ASCII", {u"\u010D\u0161\u017E \u010C\u0160\u017D", u"\U0001F600 \u00E9"}},
};

TEST_F(WindowsLauncherTest, ArgumentsReachTheChildAsTheyWereGiven) {
  for (const ArgumentCase& c : kArgumentCases) {
    SCOPED_TRACE(c.what);
    fs::remove(out());
    ASSERT_EQ(LaunchProgramAndWait(ChildRequest(c.args)), 0);
    EXPECT_EQ(ReadFile(out()), Expected(c.args, ProgramFileName()));
  }
}

TEST_F(WindowsLauncherTest, WaitedStartAnswersTheExitCode) {
  for (const int code : {0, 1, 3, 255, 1000, 0x7FFFFFFF}) {
    SCOPED_TRACE(code);
    fs::remove(out());
    EXPECT_EQ(LaunchProgramAndWait(ChildRequest({u"x"}, code)), code);
    EXPECT_TRUE(fs::exists(out())) << "written before the launcher returned";
  }
}

// The waited start hands the child the caller's standard streams, here a
// file in place of this process's standard output.
TEST_F(WindowsLauncherTest, WaitedStartSharesTheStandardOutput) {
  const fs::path printed = temp_.path() / "printed.txt";
  const HANDLE file = ::CreateFileW(printed.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  const int code = LaunchProgramAndWait(ChildRequest({}, 0, u"print"));
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ::CloseHandle(file);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(printed), "printed by the child\n");
}

// A program in a folder and of a name with blanks and letters beyond ASCII:
// its name leads the command line between quotes.
TEST_F(WindowsLauncherTest, ProgramNameWithBlanksIsStarted) {
  const fs::path folder = temp_.path() / L"program \u010D\u0161\u017E";
  fs::create_directories(folder);
  const fs::path copy = folder / L"child program.exe";
  fs::copy_file(FsPath(ProgramFileName()), copy);
  TLaunchRequest request = ChildRequest({u"a b"}, 5);
  request.FileName = Text(copy);
  EXPECT_EQ(LaunchProgramAndWait(request), 5);
  EXPECT_EQ(ReadFile(out()), Expected({u"a b"}, Text(copy)));
}

// Sets an environment variable of the process, and puts the old value
// back at the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
      std::wstring old(size, L'\0');
      old.resize(::GetEnvironmentVariableW(name, old.data(), size));
      saved_ = old;
      had_ = true;
    }
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { ::SetEnvironmentVariableW(name_, had_ ? saved_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  std::wstring saved_;
  bool had_ = false;
};

// Makes a folder the process's current folder for the length of a scope.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedCurrentFolder() { fs::current_path(saved_); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  fs::path saved_;
};

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  return std::wstring(folder, ::GetSystemDirectoryW(folder, MAX_PATH));
}

// A bare name is looked up in the folders of PATH, with ".exe" added, and
// not first in the current folder, where CreateProcessW's own search would
// look.
TEST_F(WindowsLauncherTest, BareNameIsFoundOnPathOnly) {
  const fs::path bin = temp_.path() / "bin";
  fs::create_directories(bin);
  fs::copy_file(FsPath(ProgramFileName()), bin / "qxshellchild.exe");
  fs::copy_file(FsPath(ProgramFileName()), work() / "qxshellchild.exe");
  TLaunchRequest request = ChildRequest({}, 7);
  request.FileName = u"qxshellchild";
  {
    ScopedVariable path(L"PATH", bin.wstring() + L";" + SystemFolder());
    EXPECT_EQ(LaunchProgramAndWait(request), 7);
    EXPECT_EQ(ReadFile(out()), Expected({}, Text(bin / "qxshellchild.exe")));
  }
  fs::remove(out());
  ScopedVariable path(L"PATH", SystemFolder());
  ScopedCurrentFolder current(work());
  EXPECT_EQ(LaunchProgramAndWait(request), -1) << "the copy in the current folder is not taken";
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(WindowsLauncherTest, WhatCannotStartAnswersMinusOne) {
  WriteFile(temp_.path() / "not a program.exe", "plain text\r\n");
  struct Case {
    const char* what;
    UnicodeString fileName;
    UnicodeString directory;
  };
  const Case cases[] = {
      {"missing program", Text(temp_.path() / "missing.exe"), Text(work())},
      {"missing bare name", u"qx-no-such-program-anywhere", Text(work())},
      {"not a program", Text(temp_.path() / "not a program.exe"), Text(work())},
      {"a folder", Text(work()), Text(work())},
      {"missing working folder", ProgramFileName(), Text(temp_.path() / "no such folder")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLaunchRequest request = ChildRequest({});
    request.FileName = c.fileName;
    request.Directory = c.directory;
    EXPECT_EQ(LaunchProgramAndWait(request), -1);
    const TLaunchResult started = StartProgram(request);
    EXPECT_FALSE(started.Started);
    EXPECT_FALSE(started.Reason.empty());
  }
  EXPECT_FALSE(fs::exists(out()));
}

// The detached start returns while the child still waits for its go.
TEST_F(WindowsLauncherTest, DetachedStartReturnsWhileTheProgramRuns) {
  const std::vector<UnicodeString> args = {u"a b", u"\"q\"\\"};
  const TLaunchResult result = StartProgram(ChildRequest(args, 0, u"wait"));
  ASSERT_TRUE(result.Started) << StringToUtf8(result.Reason);
  EXPECT_FALSE(fs::exists(out())) << "the program runs on while the launcher returns";
  fs::path go = out();
  go += ".go";
  WriteFile(go, "");
  ASSERT_TRUE(AwaitFile(out()));
  EXPECT_EQ(ReadFile(out()), Expected(args, ProgramFileName()));
}

// An elevated start asks the user unless the process has the rights
// already (under Wine it always has): only then can it run unattended.
TEST_F(WindowsLauncherTest, ElevatedStartRunsTheProgram) {
  if (platform::IsUserAnAdmin() == 0) GTEST_SKIP() << "an elevated start would wait for the user's consent";
  const std::vector<UnicodeString> args = {u"a b", u"\u010D\u0161\u017E", uR"(x\" y\)"};
  TLaunchRequest request = ChildRequest(args);
  request.Elevated = true;
  const TLaunchResult result = StartProgram(request);
  ASSERT_TRUE(result.Started) << StringToUtf8(result.Reason);
  ASSERT_TRUE(AwaitFile(out()));
  EXPECT_EQ(ReadFile(out()), Expected(args, ProgramFileName()));
}

// Checked before the system is asked, so that no prompt comes up for a
// start that cannot succeed.
TEST_F(WindowsLauncherTest, ElevatedStartTellsWhyItCannotStart) {
  TLaunchRequest request = ChildRequest({});
  request.Elevated = true;
  request.FileName = Text(temp_.path() / "missing.exe");
  TLaunchResult result = StartProgram(request);
  EXPECT_FALSE(result.Started);
  EXPECT_NE(result.Reason.find(u"missing"), UnicodeString::npos) << StringToUtf8(result.Reason);

  request.FileName = ProgramFileName();
  request.Directory = Text(temp_.path() / "no such folder");
  result = StartProgram(request);
  EXPECT_FALSE(result.Started);
  EXPECT_NE(result.Reason.find(u"working folder"), UnicodeString::npos) << StringToUtf8(result.Reason);
  EXPECT_FALSE(fs::exists(out()));
}

// The test program's own view of itself: ParamStr(0) and ProgramFileName
// are the module's full path, of a name that ends in ExeExtension.
TEST(WindowsCommandLineTest, ProgramFileIsTheRunningModule) {
  const UnicodeString self = ProgramFileName();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::is_regular_file(FsPath(self)));
  ASSERT_GT(self.size(), 4u);
  EXPECT_EQ(LowerCaseAscii(self.substr(self.size() - 4)), u".exe");
  EXPECT_EQ(ParamStr(0), self);
  EXPECT_EQ(ExeExtension, u".exe");
}

}  // namespace
