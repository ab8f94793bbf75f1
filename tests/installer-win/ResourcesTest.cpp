// UpdateTAVO.exe's resources, which this test program carries too: the
// version resource as the version reader reads it (the string FileVersion,
// which the installer's caption shows), and the manifest's choice of the
// common controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Process.h"
#include "TestSupport.h"
#include "VersionInfo.h"
#include "shell/CommandLine.h"

namespace {

UnicodeString FromWide(const std::wstring& text) { return UnicodeString(text.begin(), text.end()); }

TEST(VersionInfoTest, TheProgramReadsTheProjectVersionFromItsOwnResource) {
  EXPECT_EQ(TVersionInfo(ProgramFileName()).FileVersion(), u"" QX_FILE_VERSION);
}

TEST(VersionInfoTest, UpdateTavoCarriesTheProjectVersion) {
  const std::string program = testsupport::BinPath("UpdateTAVO");
  if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";
  EXPECT_EQ(TVersionInfo(Utf8ToString(program)).FileVersion(), u"" QX_FILE_VERSION);
}

TEST(VersionInfoTest, AFileWithoutAVersionResourceHasNone) {
  testsupport::TempDir dir;
  const auto plain = dir.Path("plain.exe");
  testsupport::WriteFile(plain, "MZ not a program");
  EXPECT_EQ(TVersionInfo(testsupport::PathText(plain)).FileVersion(), u"");
  EXPECT_EQ(TVersionInfo(testsupport::PathText(dir.Path("missing.exe"))).FileVersion(), u"");
  EXPECT_EQ(TVersionInfo(u"").FileVersion(), u"");
}

// The manifest asks for the common controls of version 6, the ones that
// draw with the system's visual style: the system then loads them from its
// side-by-side store, not the version 5 of its system folder. (Wine's copy
// there answers DllGetVersion with 5.81 all the same, so the path tells.)
TEST(ManifestTest, LoadsTheCommonControlsOfVersion6) {
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(controls, path, MAX_PATH), 0u);
  std::wstring folder(path);
  CharLowerBuffW(folder.data(), static_cast<DWORD>(folder.size()));
  EXPECT_NE(folder.find(L"common-controls"), std::wstring::npos) << StringToUtf8(FromWide(path));
  EXPECT_NE(folder.find(L"_6.0."), std::wstring::npos) << StringToUtf8(FromWide(path));
  FreeLibrary(controls);
}

}  // namespace
