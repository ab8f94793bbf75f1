// The special folders: local application data and the desktop, from the
// XDG variables and user-dirs.dirs, created when missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileHelpers.h"
#include "InstallerTestSupport.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using installertest::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Asks GetSpecialFolderPath for folders by number while scoped variables stand in for the user's
// environment, all below a temporary folder. A test changes a variable or user-dirs.dirs and asks
// again in the same process, so the answers must follow the environment as it is at each call. The
// answer is compared as text, and in several places the folder is looked for on disk too.
class SpecialFoldersTest : public ::testing::Test {
 protected:
  fs::path home() const { return temp_.path() / "home"; }
  UnicodeString U(const fs::path& p) const { return Utf8ToString(p.string()); }

  TempDir temp_;
  // temp_ must be declared before this, as home() reads it; on the way out HOME is restored before
  // the temporary folder goes.
  ScopedEnv home_{"HOME", home().string()};
  // Left unset, as are the next two, so that settings of the machine running the tests cannot
  // change the default paths.
  ScopedEnv data_{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv desktop_{"XDG_DESKTOP_DIR", std::nullopt};
};

TEST_F(SpecialFoldersTest, LocalAppDataFollowsXdgDataHome) {
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), U(home() / ".local/share"));
  EXPECT_TRUE(fs::is_directory(home() / ".local/share")) << "a missing folder is created";

  ScopedEnv data("XDG_DATA_HOME", (temp_.path() / "data").string() + "/");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), U(temp_.path() / "data")) << "no trailing separator";

  // Laid over `data`, which is still in scope: the expected answer is the default below home, not
  // the absolute path set just before.
  ScopedEnv relative("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), U(home() / ".local/share"))
      << "a relative one is ignored";
}

TEST_F(SpecialFoldersTest, DesktopComesFromUserDirs) {
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), U(home() / "Desktop"));

  fs::create_directories(home() / ".config");
  WriteFile(home() / ".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/Prenosi\"\n"
            "XDG_DESKTOP_DIR=\"$HOME/Namizje\"\n");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), U(home() / "Namizje"));
  EXPECT_TRUE(fs::is_directory(home() / "Namizje"));

  // The file in home's .config still names Namizje, so the answer below shows that the one in
  // XDG_CONFIG_HOME is read instead.
  ScopedEnv config("XDG_CONFIG_HOME", (temp_.path() / "config").string());
  fs::create_directories(temp_.path() / "config");
  WriteFile(temp_.path() / "config/user-dirs.dirs",
            "XDG_DESKTOP_DIR=\"" + (temp_.path() / "desk").string() + "\"\n");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), U(temp_.path() / "desk"));
}

// The environment directs the desktop over user-dirs.dirs, even without a
// home folder; a relative path there is ignored.
TEST_F(SpecialFoldersTest, XdgDesktopDirOfTheEnvironmentWins) {
  fs::create_directories(home() / ".config");
  WriteFile(home() / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Namizje\"\n");
  {
    ScopedEnv desktop("XDG_DESKTOP_DIR", (temp_.path() / "run/desk").string() + "/");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), U(temp_.path() / "run/desk"));
    EXPECT_TRUE(fs::is_directory(temp_.path() / "run/desk")) << "a missing folder is created";
    // Without HOME the "$HOME/Namizje" of the file has no meaning, so the answer can come from the
    // variable alone.
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), U(temp_.path() / "run/desk"));
  }
  ScopedEnv relative("XDG_DESKTOP_DIR", "desk");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), U(home() / "Namizje"));
}

TEST_F(SpecialFoldersTest, AFolderThatCannotBeGivenIsEmptyText) {
  // A plain file as the parent makes file/data impossible to create, whatever rights the test runs
  // with.
  WriteFile(temp_.path() / "file", "");
  ScopedEnv data("XDG_DATA_HOME", (temp_.path() / "file/data").string());
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), u"");

  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), u"");
  EXPECT_EQ(GetSpecialFolderPath(5), u"") << "an unknown folder number";
}

}  // namespace
