// The start-up: relocation into the per-user folder of a temporary home,
// the restart of the copy with the same tail, the elevation offer answered
// both ways, a failed elevation that is told, the elevated copy acting for
// the user who asked, and the failures that stop a relocation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "FileHelpers.h"
#include "InstallerTestSupport.h"
#include "Startup.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "shell/CommandLine.h"
#include "shell/UserRights.h"

namespace fs = std::filesystem;
using namespace installertest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Variables set one after another, a name perhaps more than once, and
// restored in the reverse order.
class ScopedSession {
 public:
  ScopedSession() = default;
  // Popped from the back because a name set twice must be undone last first. With HOME set to
  // root's folder and then to the user's, the second entry brings back root's and the first the
  // value from before the test; the other order would leave root's folder in HOME.
  ~ScopedSession() {
    while (!vars_.empty()) vars_.pop_back();
  }
  ScopedSession(const ScopedSession&) = delete;
  ScopedSession& operator=(const ScopedSession&) = delete;
  void Set(const char* name, std::optional<std::string> value) {
    // Held by pointer, so an entry stays in place when the vector grows; moving one about could
    // otherwise restore its variable too early.
    vars_.push_back(std::make_unique<ScopedEnv>(name, std::move(value)));
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> vars_;
};

// Each test pretends, through RunFrom, that the program runs from some folder with some arguments,
// calls RunStartupSequence and checks the end it returns, the recorded launches and dialogs, and
// the files in the per-user folder. Nothing is really started: the program file is a few plain
// bytes.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    fs::create_directories(home());
    fs::create_directories(source());
    WriteFile(source() / "UpdateTAVO", "program bytes");
    fs::permissions(source() / "UpdateTAVO", fs::perms(0755));
    WriteFile(source() / "UpdateTAVO.db3", "package bytes");
    // The default run: from outside the per-user folder, so it relocates. The space in the second
    // argument makes a difference between the separate arguments and their joined, quoted text.
    RunFrom(source() / "UpdateTAVO", {u"/SILENT", u"/DIR=/srv/Apps x"});
    // With administrator rights no elevation is offered; tests of the offer set this to false
    // themselves.
    SetUserAnAdminOverride(true);
    // These two are globals that the sequence fills. Cleared here, they cannot pass a check with a
    // value left by an earlier test.
    LocalAppDataPath.clear();
    RunParams.clear();
  }
  // The program name and the rights override live outside the fixture, so they are withdrawn for
  // the tests that follow in the same process.
  void TearDown() override {
    SetProgramFileName(u"");
    SetUserAnAdminOverride(std::nullopt);
  }

  fs::path home() const { return temp_.path() / "home"; }
  fs::path source() const { return temp_.path() / "from usb"; }
  // Holds only while XDG_DATA_HOME is unset; tests that set it build their own path from the data
  // folder.
  fs::path perUser() const { return home() / ".local/share/QX sistemi"; }

  // Pretends that the program runs from `program` with these arguments.
  void RunFrom(const fs::path& program, std::vector<UnicodeString> args) {
    SetProgramFileName(Utf8ToString(program.string()));
    // The program's own path goes first, as in argv. The arguments a test passes are therefore the
    // tail alone, which is what a restarted copy should receive.
    args.insert(args.begin(), Utf8ToString(program.string()));
    SetProcessArguments(args);
  }

  // Names left in the per-user folder.
  std::vector<std::string> PerUserEntries() const {
    std::vector<std::string> names;
    // The error code form gives an empty list when the folder is missing or is a file, instead of
    // throwing; the failed relocations below rely on that.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(perUser(), ec)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first because home() needs it while home_ is being set up, and destroyed last, after
  // the variables are restored.
  TempDir temp_;
  ScopedEnv home_{"HOME", home().string()};
  ScopedEnv dataHome_{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv configHome_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv desktopDir_{"XDG_DESKTOP_DIR", std::nullopt};
  RecordingLauncher launcher_;
  // Answers No by default, so a question that a test does not expect cannot lead on to an elevated
  // start.
  RecordingDialogs dialogs_{mrNo};
};

TEST_F(StartupTest, CopiesProgramAndPackageAndStartsTheCopyWithTheSameTail) {
  WriteFile(home() / "stale", "");
  fs::create_directories(perUser());
  // Old copies stand under both names, so the contents checked below show that relocation replaces
  // files and does not merely fill gaps.
  WriteFile(perUser() / "UpdateTAVO", "old program");
  WriteFile(perUser() / "UpdateTAVO.db3", "old package");

  EXPECT_EQ(RunStartupSequence(), TStartupEnd::HandedOverByRelocation);

  EXPECT_EQ(ReadFile(perUser() / "UpdateTAVO"), "program bytes");
  EXPECT_EQ(ReadFile(perUser() / "UpdateTAVO.db3"), "package bytes");
  // The copy must stay executable, or the restart could not run it.
  EXPECT_EQ(fs::status(perUser() / "UpdateTAVO").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  // The whole list is compared, which also catches a temporary name left beside the two files.
  EXPECT_EQ(PerUserEntries(), (std::vector<std::string>{"UpdateTAVO", "UpdateTAVO.db3"}));

  ASSERT_EQ(launcher_.requests.size(), 1u);
  const TLaunchRequest& r = launcher_.requests[0];
  EXPECT_EQ(r.FileName, Utf8ToString((perUser() / "UpdateTAVO").string()));
  EXPECT_EQ(r.Directory, Utf8ToString(perUser().string()));
  EXPECT_EQ(r.Arguments, (std::vector<UnicodeString>{u"/SILENT", u"/DIR=/srv/Apps x"}));
  EXPECT_FALSE(r.Elevated);
  // The same tail in two forms: the request carries separate arguments, while RunParams is one
  // text in which only the argument with a space is quoted.
  EXPECT_EQ(RunParams, uR"(/SILENT "/DIR=/srv/Apps x")");
  EXPECT_EQ(LocalAppDataPath, Utf8ToString((home() / ".local/share").string()));
  EXPECT_TRUE(dialogs_.shown.empty()) << "a relocating run asks nothing";
}

TEST_F(StartupTest, TheDataHomeOfTheEnvironmentIsThePerUserRoot) {
  ScopedEnv dataHome("XDG_DATA_HOME", (temp_.path() / "data").string());
  // Without rights there would be a question to ask, but relocation comes first and ends this
  // process's part. The dialog list below stays empty for that reason.
  SetUserAnAdminOverride(false);
  EXPECT_EQ(RunStartupSequence(), TStartupEnd::HandedOverByRelocation);
  EXPECT_TRUE(fs::exists(temp_.path() / "data/QX sistemi/UpdateTAVO.db3"));
  EXPECT_TRUE(dialogs_.shown.empty()) << "the restarted copy asks, not this one";
}

TEST_F(StartupTest, TheCopyInThePerUserFolderDoesNotRelocateAgain) {
  fs::create_directories(perUser());
  // The contents differ from the "package bytes" beside the source program, so a second relocation
  // would show in the file as well as in the launches.
  WriteFile(perUser() / "UpdateTAVO.db3", "package copy");
  RunFrom(perUser() / "UpdateTAVO", {u"/SILENT"});
  EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow);
  EXPECT_TRUE(launcher_.requests.empty());
  EXPECT_EQ(ReadFile(perUser() / "UpdateTAVO.db3"), "package copy");
  EXPECT_TRUE(dialogs_.shown.empty()) << "an administrator is not asked";

  // The system names the program by its resolved path; a home reached
  // through a link is the same folder.
  fs::create_symlink(home(), temp_.path() / "linked home");
  // HOME now leads through the link while the program's path still goes through the real folder.
  // Comparing the two as plain text would find different folders and relocate once more.
  ScopedEnv linked("HOME", (temp_.path() / "linked home").string());
  EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow);
  EXPECT_TRUE(launcher_.requests.empty());
}

TEST_F(StartupTest, APreparationRunNeitherRelocatesNorAsks) {
  SetUserAnAdminOverride(false);
  // The switch is found in any letter case and also inside a longer argument: "x/PrEpArEy"
  // contains it between an x and a y.
  for (const char16_t* param : {u"/PREPARE", u"/prepare", u"x/PrEpArEy"}) {
    RunFrom(source() / "UpdateTAVO", {u"/SILENT", param});
    EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow) << StringToUtf8(param);
    // /SILENT was passed too, yet RunParams holds the switch alone, in capitals however it was
    // typed.
    EXPECT_EQ(RunParams, u"/PREPARE");
  }
  EXPECT_TRUE(launcher_.requests.empty());
  EXPECT_TRUE(dialogs_.shown.empty());
  // The run does not get as far as looking up the per-user root, so neither the path is filled nor
  // the folder made.
  EXPECT_TRUE(LocalAppDataPath.empty());
  EXPECT_FALSE(fs::exists(perUser()));
}

TEST_F(StartupTest, ElevationIsOfferedWithoutAdministratorRights) {
  fs::create_directories(perUser());
  // Already in the per-user folder, so relocation is passed over and the sequence comes to the
  // question about rights.
  RunFrom(perUser() / "UpdateTAVO", {u"/DIR=/srv/a b"});
  SetUserAnAdminOverride(false);

  {
    // Each answer has its own recorder in its own block, so the count of questions starts from
    // nothing for the second run.
    RecordingDialogs yes(mrYes);
    EXPECT_EQ(RunStartupSequence(), TStartupEnd::HandedOverByElevation);
    ASSERT_EQ(yes.shown.size(), 1u);
    EXPECT_EQ(yes.shown[0].title, "Potrditev");
    EXPECT_EQ(yes.shown[0].text, "Zaženi aplikacijo kot skrbnik?");
    EXPECT_EQ(yes.shown[0].icon, QMessageBox::Question);
    EXPECT_EQ(yes.shown[0].buttons, (std::vector<QString>{"&Da", "&Ne"}));
  }
  ASSERT_EQ(launcher_.requests.size(), 1u);
  // This flag sets the request apart from the one relocation makes; program, folder and arguments
  // are passed on in the same way.
  EXPECT_TRUE(launcher_.requests[0].Elevated);
  EXPECT_EQ(launcher_.requests[0].FileName, Utf8ToString((perUser() / "UpdateTAVO").string()));
  EXPECT_EQ(launcher_.requests[0].Directory, Utf8ToString(perUser().string()));
  EXPECT_EQ(launcher_.requests[0].Arguments, (std::vector<UnicodeString>{u"/DIR=/srv/a b"}));
  EXPECT_EQ(RunParams, u"\"/DIR=/srv/a b\"");

  {
    RecordingDialogs no(mrNo);
    EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow);
    EXPECT_EQ(no.shown.size(), 1u);
  }
  // launcher_ serves both runs, so the count staying at one means that the second added nothing.
  EXPECT_EQ(launcher_.requests.size(), 1u) << "No starts nothing";
}

// pkexec missing, the dialog dismissed, no authentication agent: the user
// learns that the copy did not start, and this process goes on to its
// window without administrator rights.
TEST_F(StartupTest, AFailedElevationIsToldAndTheMainWindowShows) {
  // Refuses every start, but records the request first, so the attempt can still be checked.
  RecordingLauncher failing(false);
  fs::create_directories(perUser());
  RunFrom(perUser() / "UpdateTAVO", {u"/DIR=/srv/a b"});
  SetUserAnAdminOverride(false);
  RecordingDialogs yes(mrYes);

  EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow);

  ASSERT_EQ(failing.requests.size(), 1u);
  EXPECT_TRUE(failing.requests[0].Elevated);
  // Two dialogs in order: the question, then the warning. The recorder's Yes is given to both,
  // though the warning has a single button.
  ASSERT_EQ(yes.shown.size(), 2u);
  EXPECT_EQ(yes.shown[1].title, "Opozorilo");
  EXPECT_EQ(yes.shown[1].icon, QMessageBox::Warning);
  EXPECT_EQ(yes.shown[1].buttons, (std::vector<QString>{"V redu"}));
  // The middle paragraph is the launcher's own reason, set between the two fixed sentences, so the
  // user sees why the start failed.
  EXPECT_EQ(yes.shown[1].text,
            "Aplikacije ni možno zagnati kot skrbnik!\n\nThe launch hook refused the start.\n\n"
            "Aplikacija nadaljuje brez skrbniških pravic.");
  EXPECT_EQ(RunParams, u"") << "no restart was made";
}

// The elevated copy runs where pkexec puts it: root's home, no XDG folders,
// no display. With what the request hands over it finds itself in the
// asking user's per-user folder (so it does not relocate again), and the
// user's desktop; nothing is made in root's folders.
TEST_F(StartupTest, TheElevatedCopyActsForTheUserWhoAsked) {
  // An empty dataHome or configHome means that the user has not set the variable; it is then unset
  // for the first run and must be missing from the request as well.
  struct Case {
    const char* name;
    std::optional<std::string> dataHome;
    std::optional<std::string> configHome;
    fs::path perUser;
    fs::path desktop;
  };
  const fs::path data = temp_.path() / "data";
  const fs::path config = temp_.path() / "config";
  const Case cases[] = {
      {"the default folders", std::nullopt, std::nullopt, perUser(), home() / "Desktop"},
      {"folders of the user's own", data.string(), config.string(), data / "QX sistemi", home() / "Namizje"},
  };
  fs::create_directories(config);
  // Only the second case reads this, as only there does XDG_CONFIG_HOME point here. Its $HOME
  // stands for the asking user's home, so the desktop is home/Namizje even though the elevated
  // copy starts with root's HOME.
  WriteFile(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Namizje\"\n");
  const fs::path rootHome = temp_.path() / "root";
  // Must exist before the runs, since is_empty at the end throws on a missing folder, and must
  // stay empty through both cases.
  fs::create_directories(rootHome);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept outside the block below: its launcher and variables are gone by the time the elevated
    // copy is played, and these two are all that crosses over.
    std::vector<TLaunchRequest> requests;
    UnicodeString userData;
    {
      ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
      ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
      ScopedEnv display("DISPLAY", ":3");
      ScopedEnv xauthority("XAUTHORITY", (home() / ".Xauthority").string());
      // Unset on purpose: a variable the user does not have is not passed on, so WAYLAND_DISPLAY
      // has no entry in the expected list.
      ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
      ScopedEnv runtime("XDG_RUNTIME_DIR", (temp_.path() / "run").string());
      ScopedEnv desktop("XDG_DESKTOP_DIR", std::nullopt);
      fs::create_directories(c.perUser);
      // Running from the per-user folder skips relocation, so the request recorded is the elevated
      // one.
      RunFrom(c.perUser / "UpdateTAVO", {u"/DIR=/srv/a b"});
      SetUserAnAdminOverride(false);
      RecordingLauncher launcher;
      RecordingDialogs yes(mrYes);
      ASSERT_EQ(RunStartupSequence(), TStartupEnd::HandedOverByElevation);
      requests = launcher.requests;
      userData = LocalAppDataPath;
    }
    ASSERT_EQ(requests.size(), 1u);
    const TLaunchRequest& r = requests[0];
    // The vectors are compared whole, so the order counts too, and anything handed over beyond
    // this list fails the test.
    std::vector<UnicodeString> expected{u"HOME=" + Utf8ToString(home().string())};
    if (c.dataHome) expected.push_back(u"XDG_DATA_HOME=" + Utf8ToString(*c.dataHome));
    if (c.configHome) expected.push_back(u"XDG_CONFIG_HOME=" + Utf8ToString(*c.configHome));
    expected.push_back(u"DISPLAY=:3");
    expected.push_back(u"XAUTHORITY=" + Utf8ToString((home() / ".Xauthority").string()));
    expected.push_back(u"XDG_RUNTIME_DIR=" + Utf8ToString((temp_.path() / "run").string()));
    // Handed over although the variable itself is unset: the asking process finds the desktop
    // first and passes the finished path, for the second case home/Namizje with no $HOME left in
    // it.
    expected.push_back(u"XDG_DESKTOP_DIR=" + Utf8ToString(c.desktop.string()));
    // Names the user who asked. The test plays both processes itself, so this is its own user
    // number.
    expected.push_back(u"PKEXEC_UID=" + IntToStr(getuid()));
    EXPECT_EQ(r.Environment, expected);

    // As pkexec starts it: root's home and nothing else of the user's,
    // then what the request hands over.
    ScopedSession session;
    // Cleared before the request is applied, so a variable the request forgets shows up as missing
    // instead of being filled in from the test's surroundings.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "DISPLAY", "XAUTHORITY",
                             "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
      session.Set(name, std::nullopt);
    // HOME is set here and again from the request. Only if the request carries it does the copy
    // leave root's folder.
    session.Set("HOME", rootHome.string());
    for (const UnicodeString& var : r.Environment) {
      const std::string entry = StringToUtf8(var);
      // Splits at the first equals sign, so a value may contain others. "DISPLAY=:3" gives the
      // name DISPLAY and the value ":3".
      const size_t eq = entry.find('=');
      session.Set(entry.substr(0, eq).c_str(), entry.substr(eq + 1));
    }
    RunFrom(std::filesystem::path(StringToUtf8(r.FileName)), r.Arguments);
    // The elevated copy has the rights already; without this it would ask the question again.
    SetUserAnAdminOverride(true);
    RecordingLauncher launcher;
    RecordingDialogs none(mrNo);
    EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow);
    EXPECT_TRUE(launcher.requests.empty()) << "the elevated copy does not relocate again";
    EXPECT_TRUE(none.shown.empty());
    // Both processes must reach the same per-user root, although the second began with another
    // HOME.
    EXPECT_EQ(LocalAppDataPath, userData);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), Utf8ToString(c.desktop.string()));
    EXPECT_TRUE(fs::is_empty(rootHome)) << "nothing is made in root's folders";
  }
}

// The copy started elevated tells the waiting first process that it runs,
// through the descriptor the variable names, and lets that pipe end.
TEST_F(StartupTest, TheElevatedCopyTellsTheFirstProcessThatItRuns) {
  fs::create_directories(perUser());
  RunFrom(perUser() / "UpdateTAVO", {});
  int fds[2];
  // Both ends belong to this process, as the sequence runs inside the test; the write end is what
  // the elevated copy would have inherited.
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ScopedEnv signal(LaunchStartedVariable, std::to_string(fds[1]));

  EXPECT_EQ(RunStartupSequence(), TStartupEnd::ShowMainWindow);

  char bytes[2] = {};
  // Room for two bytes but one expected, so a signal sent twice would be noticed.
  EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 1);
  EXPECT_EQ(bytes[0], LaunchStartedByte);
  // A read returns 0 only once no write end is open. The sequence must therefore have let go of
  // fds[1] itself; otherwise this read would wait for ever.
  EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 0) << "the pipe ends after the signal";
  // Removed after use, so a program started later does not inherit the number of a descriptor that
  // no longer means the pipe.
  EXPECT_EQ(std::getenv(LaunchStartedVariable), nullptr);
  close(fds[0]);
  close(fds[1]);  // now /dev/null
}

// Each failure stops the relocation with an error that names the path and
// the reason; no copy is started and nothing is left under the final names.
TEST_F(StartupTest, AFailedRelocationStartsNothingAndLeavesNoHalfCopy) {
  // `arrange` spoils one thing just before the run, and `message` is the part of the error that
  // tells this failure from the others.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char16_t* message;
  };
  const Case cases[] = {
      {"missing package", [&] { fs::remove(source() / "UpdateTAVO.db3"); },
       u"UpdateTAVO.db3 ni možno kopirati"},
      {"per-user folder blocked by a file",
       [&] {
         fs::create_directories(perUser().parent_path());
         WriteFile(perUser(), "");
       },
       u"QX sistemi ni možno kreirati!"},
      {"data home cannot be made",
       [&] {
         WriteFile(temp_.path() / "file", "");
         // Set directly, not by a scoped variable that would end with the lambda. The loop's
         // dataHome, made before arrange is called, undoes it after the case.
         setenv("XDG_DATA_HOME", (temp_.path() / "file/data").c_str(), 1);
       },
       u"Mape za lokalne podatke aplikacij ni možno najti ali kreirati!"},
      {"package copy cannot take its name", [&] { fs::create_directories(perUser() / "UpdateTAVO.db3"); },
       u"UpdateTAVO.db3 ni možno kopirati"},
      {"per-user folder is a link",
       [&] {
         fs::create_directories(perUser().parent_path());
         // The link's target is a real, writable folder, so only the refusal to follow links stops
         // the copies from landing there; it is checked to be empty after the loop.
         fs::create_directories(temp_.path() / "elsewhere");
         fs::create_directory_symlink(temp_.path() / "elsewhere", perUser());
       },
       u"QX sistemi ni možno kreirati!\n\nA symbolic link stands there; it is not followed."},
      {"per-user folder that anyone may write to",
       [&] {
         fs::create_directories(perUser());
         // Set after creation because the process's umask would take bits away from a mode given
         // at creation.
         fs::permissions(perUser(), fs::perms(0777));
       },
       u"QX sistemi ni možno uporabiti!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    // Clears whatever the case before put in the way. A link is removed as a link, so the folder
    // it points to remains for the last check.
    fs::remove_all(home());
    fs::create_directories(home());
    // Brought back for each case, since the first one deletes it.
    WriteFile(source() / "UpdateTAVO.db3", "package bytes");
    c.arrange();
    launcher_.requests.clear();

    try {
      RunStartupSequence();
      // Reached only when the sequence returns normally. An exception of another type is not
      // caught below and fails the test too.
      ADD_FAILURE() << "no error";
    } catch (const EOSError& e) {
      EXPECT_NE(e.Message().find(c.message), UnicodeString::npos) << e.what();
    }
    EXPECT_TRUE(launcher_.requests.empty());
    for (const std::string& name : PerUserEntries()) {
      // UpdateTAVO.db3 is not checked here, because one case puts a folder of that name there
      // itself.
      EXPECT_NE(name, "UpdateTAVO");
      EXPECT_NE(name[0], '.') << "a temporary copy is left: " << name;
    }
  }
  EXPECT_TRUE(fs::is_empty(temp_.path() / "elsewhere"));
}

// Whatever stands in the per-user folder under names a copy could take on
// its way (links to files elsewhere), the copies are written under fresh
// names of their own and the files elsewhere stay as they were.
TEST_F(StartupTest, PlantedLinksInThePerUserFolderAreNotWrittenThrough) {
  fs::create_directories(perUser());
  // The three links all point to this file. A copy that opened one of them for writing would turn
  // its text into "program bytes" or "package bytes".
  WriteFile(temp_.path() / "victim", "victim");
  for (const char* name : {"UpdateTAVO.part", "UpdateTAVO.db3.part", "UpdateTAVO"})
    fs::create_symlink(temp_.path() / "victim", perUser() / name);
  EXPECT_EQ(RunStartupSequence(), TStartupEnd::HandedOverByRelocation);
  EXPECT_EQ(ReadFile(temp_.path() / "victim"), "victim");
  // The link under the final name has given way to a real file; the link itself was replaced, not
  // what it points to.
  EXPECT_FALSE(fs::is_symlink(perUser() / "UpdateTAVO"));
  EXPECT_EQ(ReadFile(perUser() / "UpdateTAVO"), "program bytes");
  EXPECT_EQ(ReadFile(perUser() / "UpdateTAVO.db3"), "package bytes");
  ASSERT_EQ(launcher_.requests.size(), 1u);
}

}  // namespace
