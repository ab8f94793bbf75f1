// The installer's desktop folder on Windows (installer/DesktopIntegration):
// real shell links, and desktop.ini written by the system's own profile
// writer, read back through GetPrivateProfileStringW as Explorer reads it.
#if defined(QX_TEST_INSTALLER_CORE)
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DesktopIntegration.h"
#include "TestSupport.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"

namespace fs = std::filesystem;
using testsupport::PathText;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The view of a run: only the module check boxes and the status line count.
class TFakeView : public IRunView {
 public:
  explicit TFakeView(std::set<TModule> checked) : FChecked(std::move(checked)) {}
  void ShowStatus(const UnicodeString& Text) override { Status.push_back(Text); }
  void SetProgressRange(int) override {}
  void SetProgress(int) override {}
  void SetInstallEnabled(bool) override {}
  void ProcessMessages() override {}
  bool IsModuleChecked(TModule Module) const override { return FChecked.count(Module) != 0; }
  bool StopRequested() const override { return false; }
  void CloseWindow() override {}

  std::vector<UnicodeString> Status;

 private:
  std::set<TModule> FChecked;
};

// The names of a profile list (sections, or the keys of one section): the
// system answers them NUL-separated, in the file's order.
std::vector<std::wstring> NameList(const wchar_t* section, const fs::path& file) {
  std::wstring buffer(32768, L'\0');
  const DWORD length = section == nullptr
                           ? ::GetPrivateProfileSectionNamesW(buffer.data(), buffer.size(), file.c_str())
                           : ::GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), buffer.size(),
                                                        file.c_str());
  std::vector<std::wstring> names;
  for (size_t start = 0; start < length;) {
    const size_t end = buffer.find(L'\0', start);
    names.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::wstring Value(const wchar_t* section, const wchar_t* key, const fs::path& file) {
  wchar_t value[1024] = {};
  ::GetPrivateProfileStringW(section, key, L"<missing>", value, 1024, file.c_str());
  return value;
}

std::wstring Wide(const UnicodeString& text) { return std::wstring(text.begin(), text.end()); }

DWORD Attributes(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

class DesktopFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A target folder whose name needs more than an ANSI code page.
    target_ = dir_.path() / L"Programi \u010c\u0161\u017e \u0416";
    fs::create_directories(target_ / "Lumar");
    fs::create_directories(Folder());
  }
  void TearDown() override {
    // The run leaves the folder read-only and system, and desktop.ini
    // hidden and system: lifted so that the temporary folder goes.
    ::SetFileAttributesW(Folder().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesW(Settings().c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  fs::path Folder() const { return dir_.path() / "desktop" / "QX sistemi - TAVO"; }
  fs::path Settings() const { return Folder() / "desktop.ini"; }
  UnicodeString Target() const { return PathText(target_); }

  void Run(std::set<TModule> checked) {
    TFakeView view(std::move(checked));
    CreateDesktopFolder(TFolderHandle::Open(PathText(Folder())), Target(), view);
  }

  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder()))
      names.insert(testsupport::PathUtf8(entry.path().filename()));
    return names;
  }

  TempDir dir_;
  fs::path target_;
};

const std::set<TModule> kAllModules = {mdLumar, mdZavik, mdPelin, mdTromb, mdNuvel, mdMoska};

// The shortcuts follow the module boxes; the three common ones are always
// made, their targets in the installed Lumar folder with "\" throughout.
TEST_F(DesktopFolderTest, ShortcutsFollowTheModuleBoxes) {
  struct Case {
    const char* trace;
    std::set<TModule> checked;
    std::set<std::string> names;
  };
  const std::set<std::string> common = {"desktop.ini", "Nadgradnja TAVO.lnk", "Oddaljena pomoč.lnk",
                                        "Uporabniška navodila.lnk"};
  std::set<std::string> all = common;
  all.insert({"Lumarija.lnk", "Zavikon.lnk", "Pelinar.lnk", "Trombek.lnk", "Nuvelica.lnk", "Moskarin.lnk"});
  std::set<std::string> two = common;
  two.insert({"Zavikon.lnk", "Moskarin.lnk"});
  const Case cases[] = {
      {"every module", kAllModules, all},
      {"no module", {}, common},
      {"two modules", {mdZavik, mdMoska}, two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    Run(c.checked);
    EXPECT_EQ(FolderNames(), c.names);
  }
}

// A new desktop.ini holds the two sections with their six entries in the
// order written; the folder and the file end with their protection.
TEST_F(DesktopFolderTest, NewSettingsFileHoldsTheSixEntriesInOrder) {
  Run(kAllModules);
  EXPECT_EQ(NameList(nullptr, Settings()), (std::vector<std::wstring>{L"ViewState", L".ShellClassInfo"}));
  EXPECT_EQ(NameList(L"ViewState", Settings()), (std::vector<std::wstring>{L"Mode", L"Vid", L"FolderType"}));
  EXPECT_EQ(NameList(L".ShellClassInfo", Settings()),
            (std::vector<std::wstring>{L"IconFile", L"IconIndex", L"InfoTip"}));
  EXPECT_EQ(Value(L"ViewState", L"Mode", Settings()), L"");
  EXPECT_EQ(Value(L"ViewState", L"Vid", Settings()), L"");
  EXPECT_EQ(Value(L"ViewState", L"FolderType", Settings()), L"Pictures");
  EXPECT_EQ(Value(L".ShellClassInfo", L"IconFile", Settings()), Wide(Target()) + L"\\Lumar\\Shemko.exe");
  EXPECT_EQ(Value(L".ShellClassInfo", L"IconIndex", Settings()), L"0");
  EXPECT_EQ(Value(L".ShellClassInfo", L"InfoTip", Settings()), L"QX sistemi - Tavoris");
  // On the disk already, not only in the system's cache, and in UTF-16,
  // which keeps the target folder's every character.
  const std::string bytes = ReadFile(Settings());
  const std::u16string tip = u"InfoTip=QX sistemi - Tavoris";
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(tip.data()), tip.size() * 2)), std::string::npos);

  const DWORD file = Attributes(Settings());
  EXPECT_EQ(file & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // The folder's marks as the file system keeps them for a folder (Wine
  // keeps system but not read-only).
  const fs::path probe = dir_.path() / "probe";
  fs::create_directory(probe);
  const HANDLE handle = ::CreateFileW(probe.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  FILE_BASIC_INFO info{};
  info.FileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info));
  ::CloseHandle(handle);
  const DWORD kept = Attributes(probe) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_NE(kept, 0u);
  EXPECT_EQ(Attributes(Folder()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN), kept);
}

// The desktop.ini of an earlier installation, protected as the run leaves
// it and with keys of its own: they stay, and the six take the new values.
TEST_F(DesktopFolderTest, ExistingSettingsFileKeepsItsOtherEntries) {
  WriteFile(Settings(),
            "[.ShellClassInfo]\r\nIconFile=C:\\Old\\Lumar\\Shemko.exe\r\nExtra=keep\r\nInfoTip=old\r\n"
            "[Other]\r\nA=b\r\n");
  ASSERT_TRUE(::SetFileAttributesW(Settings().c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesW(Folder().c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
  Run({});

  EXPECT_EQ(NameList(nullptr, Settings()),
            (std::vector<std::wstring>{L".ShellClassInfo", L"Other", L"ViewState"}));
  EXPECT_EQ(NameList(L".ShellClassInfo", Settings()),
            (std::vector<std::wstring>{L"IconFile", L"Extra", L"InfoTip", L"IconIndex"}));
  EXPECT_EQ(Value(L".ShellClassInfo", L"IconFile", Settings()), Wide(Target()) + L"\\Lumar\\Shemko.exe");
  EXPECT_EQ(Value(L".ShellClassInfo", L"Extra", Settings()), L"keep");
  EXPECT_EQ(Value(L".ShellClassInfo", L"InfoTip", Settings()), L"QX sistemi - Tavoris");
  EXPECT_EQ(Value(L"Other", L"A", Settings()), L"b");
  EXPECT_EQ(NameList(L"ViewState", Settings()), (std::vector<std::wstring>{L"Mode", L"Vid", L"FolderType"}));
  EXPECT_EQ(Attributes(Settings()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

// A desktop.ini that is another name of a file elsewhere (a hard link) is
// not written through: that file keeps its content.
TEST_F(DesktopFolderTest, HardLinkedSettingsFileIsNotWrittenThrough) {
  // UTF-16, as the system's writer keeps it: only the second name makes
  // the file need a copy of its own.
  const fs::path outside = dir_.path() / "outside.ini";
  const std::u16string text = u"\uFEFF[Secret]\r\nKey=value\r\n";
  const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  WriteFile(outside, bytes);
  if (!::CreateHardLinkW(Settings().c_str(), outside.c_str(), nullptr)) GTEST_SKIP() << "no hard links here";
  // Hidden, as an earlier run leaves it, so that the clean-up of the
  // folder's plain files keeps it.
  ASSERT_TRUE(::SetFileAttributesW(Settings().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  Run({});
  EXPECT_EQ(ReadFile(outside), bytes);
  EXPECT_EQ(Value(L"Secret", L"Key", Settings()), L"value");
  EXPECT_EQ(Value(L"ViewState", L"FolderType", Settings()), L"Pictures");
}

// The shortcut of a folder that does not exist is not made, without an
// error.
TEST_F(DesktopFolderTest, ShortcutInAMissingFolderAnswersFalse) {
  EXPECT_FALSE(CreateShortcut(PathText(dir_.path() / "no such folder"), Target() + u"\\Lumar\\Lumar.exe",
                              u"Lumarija"));
  EXPECT_FALSE(fs::exists(dir_.path() / "no such folder"));
  EXPECT_TRUE(CreateShortcut(PathText(Folder()), Target() + u"\\Lumar\\Lumar.exe", u"Lumarija"));
  EXPECT_TRUE(fs::is_regular_file(Folder() / "Lumarija.lnk"));
}

}  // namespace
#endif
