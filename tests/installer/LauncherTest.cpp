// The two launchers: a real detached start in a working folder with the
// arguments split back from the parameter text, and the elevated start
// through a stand-in for pkexec that grants or declines.
#include <gtest/gtest.h>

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

TEST_F(LauncherTest, RunElevatedGoesThroughPkexec) {
  const fs::path bin = temp_.path() / "bin";
  fs::create_directories(bin);
  ScopedEnv path("PATH", bin.string());

  // Not installed.
  EXPECT_FALSE(RunElevated(U(program()), Params(), U(work()), SW_SHOW));

  // The user declines the prompt: pkexec ends with 126 and starts nothing.
  WriteScript(bin / "pkexec", "exit 126\n");
  EXPECT_FALSE(RunElevated(U(program()), Params(), U(work()), SW_SHOW));

  // Granted: pkexec runs the command it was given, with a safe PATH.
  WriteScript(bin / "pkexec", "PATH=/usr/bin:/bin exec \"$@\"\n");
  ASSERT_TRUE(RunElevated(U(program()), Params(), U(work()), SW_SHOW));
  WriteFile(temp_.path() / "out.go", "");
  ASSERT_TRUE(AwaitFile(out()));
  EXPECT_EQ(ReadFile(out()), Expected());
}

}  // namespace
