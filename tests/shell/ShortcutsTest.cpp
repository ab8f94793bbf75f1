// The shortcuts of the Windows shell (shell/win32/ShortcutsWin32.cpp): each
// link is read back through the shell's own link object, as Explorer reads
// it, so the cases see what a user would get.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "files/FolderHandle.h"
#include "shell/Paths.h"
#include "shell/Shortcuts.h"

namespace fs = std::filesystem;
using testsupport::PathText;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// What a saved link holds, as the shell reads it.
struct TLinkContent {
  bool loaded = false;
  std::wstring path;
  std::wstring workingFolder;
  std::wstring arguments;
  std::wstring description;
  std::wstring iconFile;
  WORD hotKey = 0;
};

TLinkContent ReadLink(const fs::path& file) {
  TLinkContent content;
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    return content;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    content.loaded = persist->Load(file.c_str(), STGM_READ) == S_OK;
    persist->Release();
  }
  wchar_t text[MAX_PATH * 2] = {};
  // The path as it was given, not one the shell resolves again.
  if (link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH) == S_OK) content.path = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) content.workingFolder = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetArguments(text, MAX_PATH * 2))) content.arguments = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetDescription(text, MAX_PATH * 2))) content.description = text;
  text[0] = 0;
  int icon = 0;
  if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH * 2, &icon))) content.iconFile = text;
  link->GetHotkey(&content.hotKey);
  link->Release();
  return content;
}

std::wstring Wide(const UnicodeString& text) { return std::wstring(text.begin(), text.end()); }

class ShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com_ = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    fs::create_directories(dir_.path() / "target" / "Lumar");
    fs::create_directories(dir_.path() / "desktop");
    WriteFile(dir_.path() / "target" / "Lumar" / "Lumar.exe", "MZ");
  }
  void TearDown() override {
    if (SUCCEEDED(com_)) ::CoUninitialize();
  }

  TFolderHandle Desktop() const { return TFolderHandle::Open(PathText(dir_.path() / "desktop")); }
  fs::path LinkFile(const std::string& name) const { return dir_.Path("desktop/" + name); }
  UnicodeString Target(const std::string& name) const {
    return PathText(dir_.path() / "target" / "Lumar" / testsupport::Utf8Path(name));
  }
  UnicodeString TargetFolder() const { return PathText(dir_.path() / "target" / "Lumar") + u"\\"; }

  TempDir dir_;
  HRESULT com_ = E_FAIL;
};

TEST_F(ShortcutsTest, FileNameIsTheNameWithLnk) {
  EXPECT_EQ(ShortcutFileName(u"Oddaljena pomoč"), u"Oddaljena pomoč.lnk");
  EXPECT_TRUE(CanStartWindowsPrograms());
}

// The link holds the target and the working folder with its trailing
// separator, and nothing else; a target that does not exist yet is linked
// all the same, as the installer links its manual and helper programs.
TEST_F(ShortcutsTest, SavedLinkReadsBackThroughTheShell) {
  struct Case {
    const char* name;
    const char* target;
  };
  const Case cases[] = {
      {"Lumarija", "Lumar.exe"},
      {"Oddaljena pomoč", "VAvozAreror.exe"},
      {"Uporabniška navodila", "Lumar.chm"},
  };
  const TFolderHandle desktop = Desktop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveShortcut(desktop, Utf8ToString(c.name), Target(c.target), TargetFolder()));
    const fs::path file = LinkFile(std::string(c.name) + ".lnk");
    ASSERT_TRUE(fs::is_regular_file(file));
    const TLinkContent link = ReadLink(file);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.path, Wide(Target(c.target)));
    EXPECT_EQ(link.workingFolder, Wide(TargetFolder()));
    EXPECT_EQ(link.arguments, L"");
    EXPECT_EQ(link.description, L"");
    EXPECT_EQ(link.iconFile, L"");
    EXPECT_EQ(link.hotKey, 0);
  }
}

// An earlier shortcut, or any file of the link's name, is replaced whole:
// what was there does not survive in the new link.
TEST_F(ShortcutsTest, ReplacesAnExistingFileOfTheLinksName) {
  const TFolderHandle desktop = Desktop();
  ASSERT_TRUE(SaveShortcut(desktop, u"Lumarija", Target("Old.exe"), TargetFolder()));
  ASSERT_TRUE(SaveShortcut(desktop, u"Lumarija", Target("Lumar.exe"), TargetFolder()));
  EXPECT_EQ(ReadLink(LinkFile("Lumarija.lnk")).path, Wide(Target("Lumar.exe")));

  WriteFile(LinkFile("Zavikon.lnk"), std::string(4096, 'x'));
  ASSERT_TRUE(SaveShortcut(desktop, u"Zavikon", Target("Zavik.exe"), TargetFolder()));
  const TLinkContent link = ReadLink(LinkFile("Zavikon.lnk"));
  EXPECT_TRUE(link.loaded);
  EXPECT_EQ(link.path, Wide(Target("Zavik.exe")));
  EXPECT_LT(fs::file_size(LinkFile("Zavikon.lnk")), 4096u);
}

// A shortcut that cannot be made answers false and leaves what stands in
// its place.
TEST_F(ShortcutsTest, FailedSaveAnswersFalse) {
  const TFolderHandle desktop = Desktop();
  fs::create_directory(LinkFile("Pelinar.lnk"));
  WriteFile(LinkFile("Pelinar.lnk") / "inside", "kept");
  EXPECT_FALSE(SaveShortcut(desktop, u"Pelinar", Target("Pelin.exe"), TargetFolder()));
  EXPECT_EQ(ReadFile(LinkFile("Pelinar.lnk") / "inside"), "kept");

  // A name that would reach another folder.
  EXPECT_FALSE(SaveShortcut(desktop, u"..\\Trombek", Target("Tromb.exe"), TargetFolder()));
  EXPECT_FALSE(fs::exists(dir_.path() / "Trombek.lnk"));

  // No folder at all.
  EXPECT_FALSE(SaveShortcut(TFolderHandle(), u"Nuvelica", Target("Nuvel.exe"), TargetFolder()));
}

}  // namespace
