// The two launchers: a real detached start in a working folder with the
// arguments split back from the parameter text, and the elevated start
// through a stand-in for pkexec that grants or fails in each of its ways.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "InstallerTestSupport.h"
#include "TestSupport.h"
#include "qx_WinExec.h"
#include "shell/CommandLine.h"

namespace fs = std::filesystem;
using installertest::ScopedEnv;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

UnicodeString U(const fs::path& p) { return Utf8ToString(p.string()); }

void WriteScript(const fs::path& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms(0755));
}

// Waits up to ten seconds for a file to appear.
bool AwaitFile(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path);
}

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    fs::create_directories(work());
    // The program waits for "go" (at most ten seconds), then writes its
    // working folder and arguments: a launcher that waited would hang.
    WriteScript(program(),
                "out=\"$1\"; shift\n"
                "i=0; while [ ! -e \"$out.go\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                "mv \"$out.tmp\" \"$out\"\n");
  }
  fs::path work() const { return temp_.path() / "work dir"; }
  fs::path program() const { return temp_.path() / "program"; }
  fs::path out() const { return temp_.path() / "out"; }
  UnicodeString Params() const {
    return JoinCommandLineArguments({U(out()), u"/SILENT", uR"(/DIR=/srv/a "b"\)"});
  }
  std::string Expected() const { return work().string() + "\n[/SILENT]\n[/DIR=/srv/a \"b\"\\]\n"; }

  TempDir temp_;
};

TEST_F(LauncherTest, RunProgramStartsDetachedInTheWorkingFolder) {
  ASSERT_TRUE(RunProgram(U(program()), Params(), U(work()), SW_SHOW));
  EXPECT_FALSE(fs::exists(out())) << "the program runs on while the launcher returns";
  WriteFile(temp_.path() / "out.go", "");
  ASSERT_TRUE(AwaitFile(out()));
  EXPECT_EQ(ReadFile(out()), Expected());
}

TEST_F(LauncherTest, RunProgramAnswersFalseWhenNothingCanStart) {
  WriteFile(temp_.path() / "not executable", "#!/bin/sh\n");
  EXPECT_FALSE(RunProgram(U(temp_.path() / "missing"), u"", U(work()), SW_SHOW));
  EXPECT_FALSE(RunProgram(U(temp_.path() / "not executable"), u"", U(work()), SW_SHOW));
  EXPECT_FALSE(RunProgram(U(program()), u"", U(temp_.path() / "no such folder"), SW_SHOW));
}

TEST_F(LauncherTest, RunProgramAndWaitAnswersTheExitStatusOnceTheProgramEnded) {
  WriteFile(temp_.path() / "out.go", "");
  EXPECT_EQ(RunProgramAndWait(U(program()), Params(), U(work()), SW_SHOW), 0);
  EXPECT_EQ(ReadFile(out()), Expected()) << "written before the launcher returned";

  WriteScript(temp_.path() / "failing", "exit 3\n");
  EXPECT_EQ(RunProgramAndWait(U(temp_.path() / "failing"), u"", U(work()), SW_SHOW), 3);
  WriteScript(temp_.path() / "killed", "kill -9 $$\n");
  EXPECT_EQ(RunProgramAndWait(U(temp_.path() / "killed"), u"", U(work()), SW_SHOW), 128 + 9);
  EXPECT_EQ(RunProgramAndWait(U(temp_.path() / "missing"), u"", U(work()), SW_SHOW), -1);
  EXPECT_EQ(RunProgramAndWait(U(program()), u"", U(temp_.path() / "no such folder"), SW_SHOW), -1);
}

// The elevated start: a stand-in for pkexec on PATH, in a user session of
// known variables. The stand-in records its arguments and, when it grants,
// clears the environment as pkexec does and runs them.
class ElevatedLauncherTest : public LauncherTest {
 protected:
  ElevatedLauncherTest() {
    fs::create_directories(bin());
    fs::create_directories(home());
    // The elevated program signals that it runs, then waits for "go" and
    // writes its working folder, arguments and the variables it was given.
    WriteScript(elevated(),
                "if [ -n \"$QX_LAUNCH_STARTED_FD\" ]; then printf x >&\"$QX_LAUNCH_STARTED_FD\"; exec >/dev/null; fi\n"
                "out=\"$1\"; shift\n"
                "i=0; while [ ! -e \"$out.go\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                "  echo \"HOME=$HOME DESKTOP=$XDG_DESKTOP_DIR UID=$PKEXEC_UID SIGNAL=$QX_LAUNCH_STARTED_FD\"\n"
                "} > \"$out.tmp\"\n"
                "mv \"$out.tmp\" \"$out\"\n");
  }
  fs::path bin() const { return temp_.path() / "bin"; }
  fs::path home() const { return temp_.path() / "home"; }
  fs::path elevated() const { return temp_.path() / "elevated"; }
  fs::path pkexecArgs() const { return temp_.path() / "pkexec.args"; }

  // A pkexec that records its arguments, one per line, then runs `body`.
  void InstallPkexec(const std::string& body) {
    WriteScript(bin() / "pkexec", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + pkexecArgs().string() +
                                      "'\n" + body);
  }

  ScopedEnv path_{"PATH", bin().string()};
  ScopedEnv home_{"HOME", home().string()};
  ScopedEnv display_{"DISPLAY", ":5"};
  ScopedEnv dataHome_{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv configHome_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv desktop_{"XDG_DESKTOP_DIR", std::nullopt};
  ScopedEnv xauthority_{"XAUTHORITY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", std::nullopt};
  ScopedEnv signal_{LaunchStartedVariable, std::nullopt};
};

const char* const kGrant = "exec /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root PKEXEC_UID=4242 \"$@\"\n";

TEST_F(ElevatedLauncherTest, RunElevatedStartsTheProgramForTheUserThroughEnv) {
  InstallPkexec(kGrant);
  UnicodeString reason = u"unset";
  ASSERT_TRUE(RunElevated(U(elevated()), Params(), U(work()), SW_SHOW, &reason));
  EXPECT_EQ(reason, u"");
  EXPECT_FALSE(fs::exists(out())) << "the launcher returns once the program runs, not when it ends";

  const std::string uid = std::to_string(getuid());
  const fs::path desktop = home() / "Desktop";
  EXPECT_EQ(ReadFile(pkexecArgs()), "/usr/bin/env\n-C\n" + work().string() + "\nHOME=" + home().string() +
                                         "\nDISPLAY=:5\nXDG_DESKTOP_DIR=" + desktop.string() + "\nPKEXEC_UID=" + uid +
                                         "\nQX_LAUNCH_STARTED_FD=1\n" + elevated().string() + "\n" +
                                         out().string() + "\n/SILENT\n/DIR=/srv/a \"b\"\\\n");
  EXPECT_TRUE(fs::is_directory(desktop)) << "the desktop is made by the user, not by root";

  WriteFile(temp_.path() / "out.go", "");
  ASSERT_TRUE(AwaitFile(out()));
  EXPECT_EQ(ReadFile(out()), Expected() + "HOME=" + home().string() + " DESKTOP=" + desktop.string() +
                                 " UID=" + uid + " SIGNAL=1\n");
}

// Each way an elevated start fails is told apart from a start, at once and
// with its reason; nothing is left running.
TEST_F(ElevatedLauncherTest, AFailedElevatedStartAnswersFalseWithItsReason) {
  WriteScript(temp_.path() / "silent", "exit 0\n");
  fs::create_directories(temp_.path() / "a=b");
  WriteScript(temp_.path() / "a=b/program", "exit 0\n");
  WriteFile(temp_.path() / "not executable", "#!/bin/sh\n");
  struct Case {
    const char* name;
    const char* pkexec;  // nullptr: not installed
    fs::path program;
    fs::path directory;
    const char* reason;
  };
  const Case cases[] = {
      {"pkexec not installed", nullptr, elevated(), work(), "pkexec is not installed"},
      {"the dialog dismissed", "exit 126\n", elevated(), work(), "dialog was dismissed (pkexec status 126)"},
      {"no authentication agent",
       "echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127\n", elevated(),
       work(), "no authentication agent is running (pkexec status 127)"},
      {"pkexec killed", "kill -9 $$\n", elevated(), work(), "ended by signal 9"},
      {"the program ends before it signals", kGrant, temp_.path() / "silent", work(),
       "pkexec ended with status 0 before the program reported that it runs"},
      {"the program's path holds =", kGrant, temp_.path() / "a=b/program", work(), "holds \"=\""},
      {"the program is missing", kGrant, temp_.path() / "missing", work(), "missing or not executable"},
      {"the program is not executable", kGrant, temp_.path() / "not executable", work(), "missing or not executable"},
      {"the working folder is missing", kGrant, elevated(), temp_.path() / "no such folder",
       "working folder is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(bin() / "pkexec");
    if (c.pkexec != nullptr) InstallPkexec(c.pkexec);
    UnicodeString reason;
    EXPECT_FALSE(RunElevated(U(c.program), Params(), U(c.directory), SW_SHOW, &reason));
    EXPECT_NE(StringToUtf8(reason).find(c.reason), std::string::npos) << StringToUtf8(reason);
  }
}

}  // namespace
