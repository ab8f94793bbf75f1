// The installation run inside the test process, with a fake view, on
// packages the tests write: the rows with their module, flag and attributes, pre-cleaning and
// the remote-help rename, the desktop folder with its shortcuts,
// desktop.ini and its list of hidden files, the refusals, a wrong
// password, and the retry dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "DesktopIntegration.h"
#include "InstallationRun.h"
#include "InstallerTestSupport.h"
#include "PackageSupport.h"
#include "RunSupport.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "desktop/DesktopLauncher.h"

namespace fs = std::filesystem;
using namespace installertest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Makes a file or folder immutable, so that it cannot be replaced or
// deleted (nor, for a folder, any entry of it), or lets it go again; false
// where the file system or the rights do not allow it.
bool SetImmutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A PATH whose only folder holds a "wine", as where Wine is installed.
std::string WithWine() {
  static TempDir folder;
  if (!fs::exists(folder.path() / "wine")) {
    WriteFile(folder.path() / "wine", "#!/bin/sh\n");
    fs::permissions(folder.path() / "wine", fs::perms(0755));
  }
  return folder.path().string();
}

// The summary says that the suite's programs need Wine only where it is
// missing.
TEST(InstallationSummary, AddsASentenceWhereWineIsMissing) {
  const std::string lead =
      "Namestitev TAVO je končana, 3/4 datotek je razpakirano!\rNa namizju v mapi QX sistemi - TAVO so na voljo "
      "programi.";
  {
    ScopedEnv path("PATH", WithWine());
    EXPECT_EQ(StringToUtf8(InstallationSummary(3, 4)), lead);
  }
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  EXPECT_EQ(StringToUtf8(InstallationSummary(3, 4)), lead + "\rZa zagon programov TAVO je potreben Wine, ki ni nameščen.");
}

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home());
    fs::create_directories(programFolder());
    SetTarget(target().string());
  }

  fs::path home() const { return temp_.path() / "home"; }
  fs::path programFolder() const { return temp_.path() / "from usb"; }
  fs::path package() const { return programFolder() / "UpdateTAVO.db3"; }
  fs::path target() const { return temp_.path() / "target dir"; }
  fs::path lumar() const { return target() / "Lumar"; }
  fs::path desktopFolder() const { return home() / "Desktop" / "QX sistemi - TAVO"; }

  // The target folder as the user typed it.
  void SetTarget(const std::string& folder) { target_ = Utf8ToString(folder); }

  // Runs the installation; answers the text of the error it raised, or "".
  std::u16string Install() {
    TInstallationRun run(package_.db, package_.files, view_);
    complete_ = false;
    try {
      run.Execute(target_);
    } catch (const Exception& e) {
      return e.Message();
    }
    complete_ = run.Complete();
    return u"";
  }

  void ExpectNoSummary() {
    for (const ShownDialog& d : dialogs_.shown) EXPECT_NE(d.title, "Sporočilo") << d.text.toStdString();
    EXPECT_FALSE(complete_);
    EXPECT_TRUE(view_.installEnabled);
    EXPECT_FALSE(package_.db.Connected());
  }

  TempDir temp_;
  ScopedEnv home_{"HOME", home().string()};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv desktop_{"XDG_DESKTOP_DIR", std::nullopt};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv password_{"TAVO_PACKAGE_PASSWORD", std::nullopt};
  RecordingDialogs dialogs_;
  PackageConnection package_{programFolder() / "UpdateTAVO"};
  FakeRunView view_;
  UnicodeString target_;
  bool complete_ = false;
};

TEST_F(InstallationTest, WritesTheSelectedRowsWithTheirAttributesAndMakesTheDesktopFolder) {
  WritePackage(package(), {
      {u"{app}\\Lumar", u"Lumar.exe", "lumar program"},
      {u"{app}\\Lumar", u"Zavik.exe", "zavik program"},
      {u"{app}\\Lumar\\Txt", u"kept.txt", "new text", u"x,onlyifdoesntexist"},
      {u"{app}\\Lumar\\Txt", u"added.txt", "added text", u"onlyifdoesntexist"},
      // A module's row follows its check box, whatever its flag says.
      {u"{app}\\Lumar", u"Lumar.map", "new map", u"onlyifdoesntexist"},
      {u"{app}\\Lumar\\Prg", u"protected.fs", "new form", std::nullopt, u"readonly;hidden"},
      {u"{app}\\Lumar\\Prg", u"system.fs", "system form", std::nullopt, u"system"},
      {u"{app}\\Lumar\\Prg", u"capitals.fs", "form", std::nullopt, u"READONLY Hidden"},
      {u"{app}", u"firebird.msg", ""},
      {u"{app}\\Lumar", u"VAvozAreror.exe", "new remote help"},
      {u"{userdesktop}", u"Na namizju.txt", "on the desktop"},
  });
  fs::create_directories(lumar() / "Txt");
  fs::create_directories(lumar() / "Prg");
  fs::create_directories(lumar() / "Shemko");
  WriteFile(lumar() / "Txt/kept.txt", "old text");
  WriteFile(lumar() / "Lumar.map", "old map");
  WriteFile(lumar() / "Prg/protected.fs", "old form");
  FileSetAttr(Utf8ToString((lumar() / "Prg/protected.fs").string()), faReadOnly | faHidden | faSysFile);
  WriteFile(lumar() / "VAvozAreror.exe", "old remote help");
  WriteFile(lumar() / "VAvozAreror2.exe", "older remote help");
  WriteFile(lumar() / "old.ico", "");
  WriteFile(lumar() / "hidden.ico", "");
  FileSetAttr(Utf8ToString((lumar() / "hidden.ico").string()), faHidden);
  WriteFile(lumar() / "Shemko/stale.sql", "");
  WriteFile(lumar() / "Shemko/locked.sql", "");
  FileSetAttr(Utf8ToString((lumar() / "Shemko/locked.sql").string()), faReadOnly);

  view_.checked[mdZavik] = false;
  SetTarget(target().string() + "/");  // one trailing separator goes
  const ScopedEnv path("PATH", WithWine());
  EXPECT_EQ(Install(), u"");

  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Sporočilo");
  EXPECT_EQ(dialogs_.shown[0].text,
            "Namestitev TAVO je končana, 11/11 datotek je razpakirano!\n"
            "Na namizju v mapi QX sistemi - TAVO so na voljo programi.");
  EXPECT_EQ(dialogs_.shown[0].buttons, std::vector<QString>{"V redu"});
  EXPECT_TRUE(complete_);
  EXPECT_EQ(view_.progress, view_.progressMax);
  EXPECT_TRUE(view_.status.empty());
  EXPECT_TRUE(view_.installEnabled);
  EXPECT_FALSE(package_.db.Connected());
  EXPECT_TRUE(view_.closed);

  EXPECT_EQ(ReadFile(lumar() / "Lumar.exe"), "lumar program");
  EXPECT_FALSE(fs::exists(lumar() / "Zavik.exe")) << "its module is not ticked";
  EXPECT_EQ(ReadFile(lumar() / "Txt/kept.txt"), "old text");
  EXPECT_EQ(ReadFile(lumar() / "Txt/added.txt"), "added text");
  EXPECT_EQ(ReadFile(lumar() / "Lumar.map"), "new map");
  EXPECT_EQ(ReadFile(lumar() / "Prg/protected.fs"), "new form");
  EXPECT_EQ(AttrOf(lumar() / "Prg/protected.fs"), faReadOnly | faHidden) << "system was cleared before";
  EXPECT_EQ(AttrOf(lumar() / "Prg/system.fs"), faSysFile);
  EXPECT_EQ(AttrOf(lumar() / "Prg/capitals.fs"), 0u);
  EXPECT_TRUE(fs::exists(target() / "firebird.msg"));
  EXPECT_EQ(fs::file_size(target() / "firebird.msg"), 0u);
  EXPECT_EQ(ReadFile(home() / "Desktop/Na namizju.txt"), "on the desktop");
  // The remote help bore the old name during the walk; that copy is gone.
  EXPECT_EQ(ReadFile(lumar() / "VAvozAreror.exe"), "new remote help");
  EXPECT_FALSE(fs::exists(lumar() / "VAvozAreror2.exe"));
  // Pre-cleaning spared the protected files.
  EXPECT_FALSE(fs::exists(lumar() / "old.ico"));
  EXPECT_TRUE(fs::exists(lumar() / "hidden.ico"));
  EXPECT_EQ(Names(lumar() / "Shemko"), std::vector<std::string>{"locked.sql"});
  for (const char* folder : {"Frf", "Xls"}) EXPECT_TRUE(fs::is_directory(lumar() / folder));
  EXPECT_TRUE(fs::is_directory(target() / "Tools"));
  // No temporary file is left beside a written one.
  // The hidden file is listed for the file managers.
  EXPECT_EQ(Names(lumar() / "Prg"),
            (std::vector<std::string>{".hidden", "capitals.fs", "protected.fs", "system.fs"}));
  EXPECT_EQ(ReadFile(lumar() / "Prg/.hidden"), "protected.fs\n");

  // Eight shortcuts: Zavikon is not made.
  EXPECT_EQ(Names(desktopFolder()),
            (std::vector<std::string>{".hidden", "Lumarija.desktop", "Moskarin.desktop", "Nadgradnja TAVO.desktop",
                                      "Nuvelica.desktop", "Oddaljena pomoč.desktop", "Pelinar.desktop",
                                      "Trombek.desktop", "Uporabniška navodila.desktop", "desktop.ini"}));
  const std::string lumarDir = lumar().string();
  EXPECT_EQ(ReadFile(desktopFolder() / "Oddaljena pomoč.desktop"),
            "[Desktop Entry]\nType=Application\nName=Oddaljena pomoč\nExec=wine \"" + lumarDir +
                "/VAvozAreror.exe\"\nPath=" + lumarDir + "/\nIcon=application-x-ms-dos-executable\n");
  EXPECT_EQ(fs::status(desktopFolder() / "Lumarija.desktop").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  EXPECT_EQ(ReadFile(desktopFolder() / "desktop.ini"),
            "[ViewState]\r\nMode=\r\nVid=\r\nFolderType=Pictures\r\n[.ShellClassInfo]\r\nIconFile=" + lumarDir +
                "/Shemko.exe\r\nIconIndex=0\r\nInfoTip=QX sistemi - Tavoris\r\n");
  EXPECT_EQ(AttrOf(desktopFolder() / "desktop.ini"), faSysFile | faHidden);
  EXPECT_EQ(ReadFile(desktopFolder() / ".hidden"), "desktop.ini\n");
  EXPECT_EQ(AttrOf(desktopFolder()), faReadOnly | faSysFile);
}

// An empty package walks no row and counts as complete; the desktop folder
// is made again: old shortcuts go, desktop.ini keeps its other entries.
TEST_F(InstallationTest, AnEmptyPackageIsCompleteAndTheDesktopFolderIsRemade) {
  WritePackage(package(), {});
  fs::create_directories(desktopFolder());
  WriteFile(desktopFolder() / "Lumarija.desktop", "old shortcut");
  WriteFile(desktopFolder() / "desktop.ini",
            "[ViewState]\r\nMode=4\r\nExtra=1\r\n[.ShellClassInfo]\r\nIconFile=C:\\old\\Shemko.exe\r\n"
            "[Other]\r\nA=b\r\n");
  const UnicodeString ini = Utf8ToString((desktopFolder() / "desktop.ini").string());
  FileSetAttr(ini, faHidden | faSysFile | faReadOnly);
  FileSetAttr(Utf8ToString(desktopFolder().string()), faReadOnly | faSysFile);
  view_.checked.fill(false);

  EXPECT_EQ(Install(), u"");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].text.startsWith("Namestitev TAVO je končana, 0/0 datotek je razpakirano!"));
  EXPECT_EQ(Names(desktopFolder()), (std::vector<std::string>{".hidden", "Nadgradnja TAVO.desktop",
                                                               "Oddaljena pomoč.desktop",
                                                               "Uporabniška navodila.desktop", "desktop.ini"}));
  EXPECT_EQ(ReadFile(desktopFolder() / "desktop.ini"),
            "[ViewState]\r\nMode=\r\nExtra=1\r\nVid=\r\nFolderType=Pictures\r\n[.ShellClassInfo]\r\nIconFile=" +
                lumar().string() + "/Shemko.exe\r\nIconIndex=0\r\nInfoTip=QX sistemi - Tavoris\r\n[Other]\r\nA=b\r\n");
  EXPECT_EQ(AttrOf(desktopFolder() / "desktop.ini"), faSysFile | faHidden);
}

// Refusals before any change: a dialog, no folder made, nothing deleted.
TEST_F(InstallationTest, RefusesAMissingPackageAndAFolderThatCannotBeMade) {
  EXPECT_EQ(Install(), u"");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Napaka");
  EXPECT_EQ(dialogs_.shown[0].text, "Datoteka UpdateTAVO.db3 ne obstaja!");
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(desktopFolder()));

  WritePackage(package(), {{u"{app}", u"firebird.msg", "x"}});
  WriteFile(target(), "a file where the target folder should be");
  EXPECT_EQ(Install(), u"");
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].title, "Napaka");
  // The folder that could not be made, and the system's reason.
  const std::string text = dialogs_.shown[1].text.toStdString();
  const std::string lead = "Ciljne mape ni možno kreirati!\n\n" + lumar().string() + "/Shemko\n\n";
  EXPECT_EQ(text.substr(0, lead.size()), lead);
  EXPECT_GT(text.size(), lead.size());
  EXPECT_TRUE(fs::is_directory(desktopFolder())) << "the folders before it stay";
  ExpectNoSummary();
}

// The package is opened and read before anything is made or deleted.
TEST_F(InstallationTest, AWrongPasswordEndsTheRunBeforeAnythingChanges) {
  WritePackage(package(), {{u"{app}", u"firebird.msg", "x"}}, u"111111");
  fs::create_directories(lumar());
  WriteFile(lumar() / "old.ico", "");
  EXPECT_NE(Install().find(u"file is not a database"), std::u16string::npos);
  EXPECT_TRUE(fs::exists(lumar() / "old.ico")) << "no pre-cleaning";
  EXPECT_FALSE(fs::exists(lumar() / "Shemko")) << "no folder tree";
  EXPECT_FALSE(fs::exists(desktopFolder()));
  EXPECT_FALSE(fs::exists(target() / "firebird.msg"));
  ExpectNoSummary();

  // The password is a setting: the environment gives the package's own.
  ScopedEnv password("TAVO_PACKAGE_PASSWORD", "111111");
  PackageConnection other(programFolder() / "UpdateTAVO");
  TInstallationRun run(other.db, other.files, view_);
  run.Execute(target_);
  EXPECT_TRUE(run.Complete());
  EXPECT_EQ(ReadFile(target() / "firebird.msg"), "x");
}

// A destination that cannot be replaced: the question repeats while the
// answer is Yes; No ends the walk with an error, and the old file stays.
TEST_F(InstallationTest, TheRetryDialogRepeatsTheReplaceUntilItWorksOrTheAnswerIsNo) {
  WritePackage(package(), {{u"{app}\\Lumar", u"Lumar.exe", "new program"}});
  for (const char* folder : {"Shemko", "Frf", "Prg", "Txt", "Xls"}) fs::create_directories(lumar() / folder);
  fs::create_directories(target() / "Tools");
  WriteFile(lumar() / "Lumar.exe", "old program");
  if (!SetImmutable(lumar() / "Lumar.exe", true)) GTEST_SKIP() << "files cannot be made immutable here";

  {
    RecordingDialogs questions([this](const TMessageDialogRequest& request) {
      if (request.RetryAttempt == 3) SetImmutable(lumar() / "Lumar.exe", false);
      return request.RetryAttempt > 0 ? mrYes : mrOk;
    });
    EXPECT_EQ(Install(), u"");
    ASSERT_EQ(questions.shown.size(), 4u) << "three questions, then the summary";
    EXPECT_EQ(questions.shown[0].title, "Potrditev");
    EXPECT_EQ(questions.shown[0].text, "Kopiranje datoteke Lumar.exe ni možno!\nŽeliš poskusiti znova?");
    EXPECT_EQ(questions.shown[0].buttons, (std::vector<QString>{"&Da", "&Ne"}));
    EXPECT_EQ(ReadFile(lumar() / "Lumar.exe"), "new program");
  }

  WriteFile(lumar() / "Lumar.exe", "old program");
  ASSERT_TRUE(SetImmutable(lumar() / "Lumar.exe", true));
  ScopedDialogHandler no([](const TMessageDialogRequest& request) { return request.RetryAttempt > 0 ? mrNo : mrOk; });
  EXPECT_EQ(Install(), u"Napaka pri kopiranju datoteke Lumar.exe");
  SetImmutable(lumar() / "Lumar.exe", false);
  EXPECT_EQ(ReadFile(lumar() / "Lumar.exe"), "old program");
  EXPECT_EQ(Names(lumar()), (std::vector<std::string>{"Frf", "Lumar.exe", "Prg", "Shemko", "Txt", "Xls"}))
      << "no temporary file is left";
  EXPECT_TRUE(view_.installEnabled);
  EXPECT_FALSE(package_.db.Connected());
  EXPECT_FALSE(complete_);
}

// Without a target folder or a desktop every path would start at the root.
TEST_F(InstallationTest, AnEmptyTargetOrNoDesktopIsRefusedBeforeAnythingIsMade) {
  WritePackage(package(), {{u"{app}", u"firebird.msg", "x"}});
  SetTarget("");
  EXPECT_EQ(Install(), u"");
  SetTarget(target().string());
  {
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(Install(), u"");
  }
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[0].text, "Ciljna mapa ni izbrana!");
  EXPECT_EQ(dialogs_.shown[1].text, "Mape namizja ni možno najti!");
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(desktopFolder()));
  ExpectNoSummary();
}

// A package is checked before anything changes: a row that would write
// outside the target folder or the desktop, or a FILES that is no table,
// stops the run with a dialog that says why, and nothing is made, deleted
// or written, not even for the rows before it.
TEST_F(InstallationTest, APackageThatIsNotValidChangesNothing) {
  struct Case {
    const char* what;
    std::u16string script;  // applied to a package with one good row
    std::string dialog;
  };
  const Case cases[] = {
      {"a row outside the target", u"insert into FILES (DESTDIR, DESTNAME) values ('{app}\\..\\..', 'x.txt')",
       "Paket UpdateTAVO.db3 ni veljaven!\n\nNedovoljen cilj datoteke: DESTDIR \"{app}\\..\\..\", DESTNAME "
       "\"x.txt\""},
      {"a NULL folder", u"insert into FILES (DESTDIR, DESTNAME) values (NULL, 'x.txt')",
       "Paket UpdateTAVO.db3 ni veljaven!\n\nNedovoljen cilj datoteke: DESTDIR \"\", DESTNAME \"x.txt\""},
      {"a name with a way up", u"insert into FILES (DESTDIR, DESTNAME) values ('{userdesktop}', '../.profile')",
       "Paket UpdateTAVO.db3 ni veljaven!\n\nNedovoljen cilj datoteke: DESTDIR \"{userdesktop}\", DESTNAME "
       "\"../.profile\""},
      {"an endless view",
       u"alter table FILES rename to T; create view FILES as with recursive c(x) as (select 1 union all "
       u"select x + 1 from c) select '{app}' DESTDIR, 'a' || x DESTNAME, null FLAGS, null ATTRIBS, "
       u"null COMPONENTS, null FILE from c",
       "Paket UpdateTAVO.db3 ni veljaven!\n\nFILES ni navadna tabela."},
      {"a table without rowid",
       u"drop table FILES; create table FILES(DESTDIR text primary key, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, "
       u"FILE) without rowid",
       "Paket UpdateTAVO.db3 ni veljaven!\n\nFILES ni navadna tabela."},
  };
  fs::create_directories(lumar());
  WriteFile(lumar() / "old.ico", "");
  for (const Case& c : cases) {
    WritePackage(package(), {{u"{app}\\Lumar", u"Lumar.exe", "program"}});
    AlterPackage(package(), c.script);
    dialogs_.shown.clear();
    EXPECT_EQ(Install(), u"") << c.what;
    ASSERT_EQ(dialogs_.shown.size(), 1u) << c.what;
    EXPECT_EQ(dialogs_.shown[0].title, "Napaka") << c.what;
    EXPECT_EQ(dialogs_.shown[0].text.toStdString(), c.dialog) << c.what;
    EXPECT_EQ(Names(target()), std::vector<std::string>{"Lumar"}) << c.what;
    EXPECT_EQ(Names(lumar()), std::vector<std::string>{"old.ico"}) << c.what;
    EXPECT_FALSE(fs::exists(desktopFolder())) << c.what;
    ExpectNoSummary();
  }
}

// The contents: a NULL is an empty file; a number is no stream; a damaged
// stream names its row and leaves the previous version of the file.
TEST_F(InstallationTest, ContentsThatAreNoStreamEndTheWalkAndKeepTheOldFile) {
  struct Case {
    const char* value;
    std::u16string error;  // empty: installed, as an empty file
  };
  const Case cases[] = {
      {"NULL", u""},
      {"42", u"firebird.msg: Wrong argument for Uncompress function"},
      {"x'789c0300'", u"firebird.msg: buffer error"},
      {"x'789c4b4c4a0600024d0128'", u"firebird.msg: data error"},
  };
  fs::create_directories(target());
  for (const Case& c : cases) {
    WritePackage(package(), {{u"{app}", u"firebird.msg", "x"}});
    AlterPackage(package(), u"update FILES set FILE = " + Utf8ToString(c.value));
    WriteFile(target() / "firebird.msg", "old");
    EXPECT_EQ(Install(), c.error) << c.value;
    EXPECT_EQ(ReadFile(target() / "firebird.msg"), c.error.empty() ? "" : "old") << c.value;
    EXPECT_EQ(Names(target()), (std::vector<std::string>{"Lumar", "Tools", "firebird.msg"})) << c.value;
  }
}

// Below the target folder and the desktop nothing is reached through a
// link: a linked folder stops the run, and a link or a hard link in place
// of a file is replaced while the file it points to stays as it was.
TEST_F(InstallationTest, LinksBelowTheTargetAndTheDesktopAreNeverFollowed) {
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(outside / "Shemko");
  WriteFile(outside / "a.ico", "icon");
  WriteFile(outside / "Shemko/s.sql", "script");
  WriteFile(outside / "secret", "secret");
  FileSetAttr(Utf8ToString((outside / "secret").string()), faReadOnly | faHidden);
  WritePackage(package(), {{u"{app}\\Lumar", u"Lumar.exe", "program"}, {u"{app}", u"hard", "new"}});

  fs::create_directories(target());
  fs::create_directory_symlink(outside, lumar());
  EXPECT_EQ(Install(), u"");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text.toStdString(), "Ciljne mape ni možno kreirati!\n\n" + lumar().string() +
                                                      "/Shemko\n\n" + StringToUtf8(SLinkNotFollowed));
  EXPECT_EQ(Names(outside), (std::vector<std::string>{".hidden", "Shemko", "a.ico", "secret"}));
  EXPECT_EQ(Names(outside / "Shemko"), std::vector<std::string>{"s.sql"});
  ExpectNoSummary();

  fs::remove(lumar());
  fs::create_directories(desktopFolder());
  fs::create_symlink(outside / "secret", desktopFolder() / "desktop.ini");
  fs::create_symlink(outside / "secret", desktopFolder() / "Lumarija.desktop");
  fs::create_hard_link(outside / "secret", target() / "hard");
  dialogs_.shown.clear();
  EXPECT_EQ(Install(), u"");
  EXPECT_TRUE(complete_);
  EXPECT_EQ(ReadFile(target() / "hard"), "new");
  EXPECT_FALSE(fs::is_symlink(desktopFolder() / "desktop.ini"));
  EXPECT_EQ(AttrOf(desktopFolder() / "desktop.ini"), faSysFile | faHidden);
  EXPECT_FALSE(fs::is_symlink(desktopFolder() / "Lumarija.desktop"));
  EXPECT_EQ(ReadFile(outside / "secret"), "secret");
  EXPECT_EQ(AttrOf(outside / "secret"), faReadOnly | faHidden);
  EXPECT_EQ(fs::hard_link_count(outside / "secret"), 1u);

  // A linked desktop folder is no folder for the shortcuts.
  fs::remove_all(desktopFolder());
  fs::create_directory_symlink(outside, desktopFolder());
  dialogs_.shown.clear();
  EXPECT_EQ(Install(), u"");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].text.startsWith("Ciljne mape ni možno kreirati!"));
  EXPECT_EQ(FileGetAttr(Utf8ToString(outside.string())), faDirectory);
  EXPECT_EQ(Names(outside), (std::vector<std::string>{".hidden", "Shemko", "a.ico", "secret"}));
}

// Closing the window during the walk ends the run after the current file:
// every file is old or whole, the run is reported as not successful, and
// the window closes.
TEST_F(InstallationTest, ClosingTheWindowEndsTheWalkAfterTheCurrentFile) {
  std::vector<PackageRow> rows;
  for (int i = 0; i < 6; ++i) rows.push_back({u"{app}", u"f" + IntToStr(i) + u".txt", "new " + std::to_string(i)});
  WritePackage(package(), rows);
  fs::create_directories(target());
  for (int i = 0; i < 6; ++i) WriteFile(target() / ("f" + std::to_string(i) + ".txt"), "old");
  view_.atTurn = [this](int turn) {
    if (turn == 2) view_.stopRequested = true;
  };
  EXPECT_EQ(Install(), u"");

  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "Namestitev TAVO ni bila uspešna!");
  EXPECT_FALSE(complete_);
  EXPECT_TRUE(view_.closed);
  EXPECT_FALSE(package_.db.Connected());
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ReadFile(target() / ("f" + std::to_string(i) + ".txt")), i < 2 ? "new " + std::to_string(i) : "old");
  EXPECT_TRUE(Names(desktopFolder()).empty()) << "no desktop integration";
}

// Run twice into a desktop that the environment directs: the launchers
// start what their targets are, and the desktop folder's list of hidden
// files names desktop.ini and the package's hidden file once each, and is
// kept by the clean-up of the folder.
TEST_F(InstallationTest, ASecondRunKeepsTheDesktopFoldersListOfHiddenFilesWithoutDuplicates) {
  const fs::path desktop = temp_.path() / "desk";
  ScopedEnv directed("XDG_DESKTOP_DIR", desktop.string());
  const fs::path folder = desktop / "QX sistemi - TAVO";
  WritePackage(package(), {
      {u"{app}\\Lumar", u"Shemko.exe", "MZ program"},
      {u"{app}\\Lumar", u"Lumar.chm", "manual"},
      {u"{userdesktop}\\QX sistemi - TAVO", u"Thumbs.db", "thumbnails", std::nullopt, u"hidden;system"},
  });
  for (int run = 1; run <= 2; ++run) {
    dialogs_.shown.clear();
    EXPECT_EQ(Install(), u"") << "run " << run;
    ASSERT_EQ(dialogs_.shown.size(), 1u) << "run " << run;
    EXPECT_EQ(dialogs_.shown[0].title, "Sporočilo") << "run " << run;
    EXPECT_EQ(ReadFile(folder / ".hidden"), "Thumbs.db\ndesktop.ini\n") << "run " << run;
    EXPECT_EQ(AttrOf(folder / ".hidden"), faHidden) << "run " << run;
    EXPECT_EQ(AttrOf(folder / "Thumbs.db"), faHidden | faSysFile) << "run " << run;
  }
  EXPECT_FALSE(fs::exists(home() / "Desktop"));
  const std::string lumarDir = lumar().string();
  EXPECT_EQ(ReadFile(folder / "Uporabniška navodila.desktop"),
            "[Desktop Entry]\nType=Application\nName=Uporabniška navodila\nExec=xdg-open \"" + lumarDir +
                "/Lumar.chm\"\nPath=" + lumarDir + "/\nIcon=x-office-document\n");
  EXPECT_NE(ReadFile(folder / "Nadgradnja TAVO.desktop").find("\nExec=wine \"" + lumarDir + "/Shemko.exe\"\n"),
            std::string::npos);
}

}  // namespace
