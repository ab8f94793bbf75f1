// The shell's Windows answers that the installer builds its paths and
// settings from: a folder's full path, the environment's variables and the
// process's command line, each in UTF-16 as the system keeps them.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "shell/CommandLine.h"
#include "shell/Environment.h"
#include "shell/Paths.h"
#include "shell/win32/WideText.h"

namespace {

TEST(FullFolderPathTest, ResolvesAsTheSystemDoes) {
  struct Case {
    const char16_t* folder;
    const char16_t* full;
  };
  const Case cases[] = {
      {u"C:\\ProgramData\\QX sistemi\\", u"C:\\ProgramData\\QX sistemi"},
      {u"C:/Program Files (x86)/QX sistemi", u"C:\\Program Files (x86)\\QX sistemi"},
      {u"C:\\a\\b\\..\\.\\c\\\\", u"C:\\a\\c"},
      {u"C:\\a\\..\\..\\..", u"C:\\"},
      {u"C:\\", u"C:\\"},
      {u"D:\\\u010C\u0161\u017E \u0416\\", u"D:\\\u010C\u0161\u017E \u0416"},
      {u"\\\\server\\share\\QX sistemi\\", u"\\\\server\\share\\QX sistemi"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.folder));
    EXPECT_EQ(FullFolderPath(c.folder), c.full);
  }
  // A relative folder is taken from the working folder.
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(FullFolderPath(u"sub\\..\\x"), FromFsPath(here / "x"));
}

TEST(EnvironmentTest, ValuesArriveWhole) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QX_TEST_VALUE", L"C:\\Uporabniki\\\u017Diga \u0416"));
  EXPECT_EQ(EnvironmentVariable("QX_TEST_VALUE"), u"C:\\Uporabniki\\\u017Diga \u0416");
  // Longer than the first buffer.
  const std::wstring longValue(5000, L'x');
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QX_TEST_VALUE", longValue.c_str()));
  EXPECT_EQ(EnvironmentVariable("QX_TEST_VALUE").size(), 5000u);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QX_TEST_VALUE", nullptr));
  EXPECT_EQ(EnvironmentVariable("QX_TEST_VALUE"), u"");
}

// The process's own command line is the line as the process was started
// with it, which a relaunch hands on as it was typed.
TEST(CommandLineTest, ProcessLineIsTheSystems) {
  const char* argv[] = {"ignored.exe", "/SILENT"};
  SetProcessArguments(2, argv);
  EXPECT_EQ(platform::GetCommandLineW(), FromWideChars(::GetCommandLineW()));
  EXPECT_NE(ParamStr(0), u"ignored.exe");
  // Arguments of a test's own are joined again.
  SetProcessArguments({u"C:\\Program Files\\UpdateTAVO.exe", u"/DIR=C:\\a b"});
  EXPECT_EQ(platform::GetCommandLineW(), u"\"C:\\Program Files\\UpdateTAVO.exe\" \"/DIR=C:\\a b\"");
  // The process's own again, for the cases after this one.
  SetProcessArguments(0, nullptr);
  EXPECT_EQ(platform::GetCommandLineW(), FromWideChars(::GetCommandLineW()));
}

}  // namespace
