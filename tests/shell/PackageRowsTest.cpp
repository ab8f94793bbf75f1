// The check of a package row's destination on Windows (installer/Package):
// beyond the rules of every system, names that Windows would read as a
// stream, a device, a pattern or another name are refused before anything
// is written.
#if defined(QX_TEST_INSTALLER_CORE)
#include <gtest/gtest.h>

#include <vector>

#include "Package.h"

namespace {

TEST(PackageRowsTest, RowNamesAreNamesWindowsKeeps) {
  struct Case {
    const char16_t* destDir;
    const char16_t* destName;
    bool accepted;
    std::vector<UnicodeString> folders;  // when accepted
  };
  const Case cases[] = {
      {u"{app}\\Lumar\\Prg", u"a.fs", true, {u"Lumar", u"Prg"}},
      {u"{app}/Lumar//./Txt\\", u"x.txt", true, {u"Lumar", u"Txt"}},
      {u"{userdesktop}\\QX sistemi - TAVO", u"Thumbs.db", true, {u"QX sistemi - TAVO"}},
      {u"{app}\\Lumar", u"COM10", true, {u"Lumar"}},
      {u"{app}\\Lumar", u"CONSOLE.txt", true, {u"Lumar"}},
      {u"{app}\\Lumar", u".hidden", true, {u"Lumar"}},
      // "/" separates on Windows: no way out through it.
      {u"{app}\\Lumar/../..", u"x", false, {}},
      {u"{app}/..", u"x", false, {}},
      // Streams and drives.
      {u"{app}\\Lumar", u"Lumar.exe:evil", false, {}},
      {u"{app}\\Lumar", u"C:x", false, {}},
      {u"{app}\\C:", u"x", false, {}},
      {u"{app}\\Lumar:s", u"x", false, {}},
      // Characters Windows refuses in names.
      {u"{app}\\Lumar", u"a<b", false, {}},
      {u"{app}\\Lumar", u"a>b", false, {}},
      {u"{app}\\Lumar", u"a\"b", false, {}},
      {u"{app}\\Lumar", u"a|b", false, {}},
      {u"{app}\\Lumar", u"a?", false, {}},
      {u"{app}\\Lumar", u"*.exe", false, {}},
      {u"{app}\\Lu*", u"x", false, {}},
      // Names Windows would shorten into another.
      {u"{app}\\Lumar", u"Lumar.exe.", false, {}},
      {u"{app}\\Lumar", u"Lumar.exe ", false, {}},
      {u"{app}\\Lumar.", u"x", false, {}},
      // Devices, in any case and with any extension.
      {u"{app}\\Lumar", u"CON", false, {}},
      {u"{app}\\Lumar", u"nul.txt", false, {}},
      {u"{app}\\Lumar", u"Com1", false, {}},
      {u"{app}\\Lumar", u"lpt9.log", false, {}},
      {u"{app}\\Lumar", u"aux .txt", false, {}},
      {u"{app}\\PRN", u"x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.destDir) + " + " + StringToUtf8(c.destName));
    TRowDestination row;
    const bool accepted =
        CheckRowDestination(c.destDir, c.destName, u"C:\\t\\QX sistemi", u"C:\\users\\u\\Desktop", row);
    EXPECT_EQ(accepted, c.accepted);
    if (accepted && c.accepted) {
      EXPECT_EQ(row.Folders, c.folders);
    }
  }
  // A drive's root as the target folder.
  TRowDestination row;
  EXPECT_TRUE(CheckRowDestination(u"{app}\\Lumar", u"x", u"C:\\", u"C:\\d", row));
  EXPECT_EQ(row.Folders, std::vector<UnicodeString>{u"Lumar"});
}

}  // namespace
#endif
