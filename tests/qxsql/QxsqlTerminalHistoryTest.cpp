// qxsql on a pseudo-terminal: line editing, and the history that
// ~/.qxsql_history carries from one session to the next.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kUp = "\x1b[A";  // what the Up arrow key sends
const std::string kEndOfInput = "\x04";  // Ctrl-D
// How long the shell may take to show what a step waits for. Only a
// failing step waits that long.
constexpr auto kTimeout = std::chrono::seconds(15);

// Keys to type, then what the terminal must show after them.
struct Step {
  std::string keys;
  std::string shows;
};

struct SessionResult {
  std::string noTerminal;  // why no pseudo-terminal could be opened
  std::string missed;      // what a step waited for in vain
  std::string shown;       // everything the terminal showed
  int status = -1;         // exit status; -1 when the shell did not end in time
};

// One qxsql on :memory: on the far side of a pseudo-terminal. Every wait is
// bounded, so a shell that stops answering fails the test instead of
// hanging the suite; a shell still running at the end is killed.
class TerminalSession {
 public:
  // environment holds NAME=VALUE entries, all that qxsql gets.
  explicit TerminalSession(std::vector<std::string> environment) {
    std::string program = testsupport::BinPath("qxsql");
    std::string database = ":memory:";
    std::vector<char*> argv{program.data(), database.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 120;
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (pid_ < 0) error_ = std::strerror(errno);
  }

  ~TerminalSession() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
  }

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  const std::string& Error() const { return error_; }
  const std::string& Shown() const { return shown_; }

  // Types keys once the shell reads the terminal key by key. libedit shows
  // its prompt before it leaves the line mode; keys typed in between would
  // be taken by the line mode (Ctrl-D ending its line, not the input).
  // False when the shell does not come to read in time.
  bool Type(const std::string& keys) {
    const auto deadline = Clock::now() + kTimeout;
    for (termios modes{}; tcgetattr(terminal_, &modes) == 0 && (modes.c_lflag & ICANON) != 0;) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (size_t done = 0; done < keys.size();) {
      const ssize_t n = write(terminal_, keys.data() + done, keys.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // Reads until what the terminal showed since the last match holds text;
  // false when it does not come in time.
  bool Expect(const std::string& text) {
    const auto deadline = Clock::now() + kTimeout;
    for (;;) {
      const size_t at = shown_.find(text, matched_);
      if (at != std::string::npos) {
        matched_ = at + text.size();
        return true;
      }
      if (!ReadSome(deadline)) return false;
    }
  }

  // Reads what the shell still shows until it closes the terminal, and
  // returns its exit status; -1 when it does not end in time.
  int Finish() {
    const auto deadline = Clock::now() + kTimeout;
    while (ReadSome(deadline)) {
    }
    for (;;) {
      int wstatus = 0;
      const pid_t done = waitpid(pid_, &wstatus, WNOHANG);
      if (done == pid_) {
        ended_ = true;
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
      }
      if (done < 0 || Clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  // False at the deadline, or when the shell has closed the terminal.
  bool ReadSome(Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready{terminal_, POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(left));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      char buffer[4096];
      const ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // Linux answers EIO once the shell's side is closed
      shown_.append(buffer, static_cast<size_t>(n));
      return true;
    }
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  std::string error_;
  std::string shown_;
  size_t matched_ = 0;
};

// Waits for the first prompt, takes the steps in turn, and ends the input
// with Ctrl-D.
SessionResult RunSession(const std::vector<std::string>& environment, const std::vector<Step>& steps) {
  SessionResult result;
  TerminalSession session(environment);
  if (!session.Error().empty()) {
    result.noTerminal = session.Error();
    return result;
  }
  if (!session.Expect("qxsql> ")) result.missed = "the first prompt";
  for (const Step& step : steps) {
    if (!result.missed.empty()) break;
    if (!session.Type(step.keys)) result.missed = "line editing before " + step.shows;
    else if (!session.Expect(step.shows)) result.missed = step.shows;
  }
  if (!session.Type(kEndOfInput) && result.missed.empty()) result.missed = "line editing before Ctrl-D";
  result.status = session.Finish();
  result.shown = session.Shown();
  return result;
}

// The shell's environment: a known terminal type and locale, HOME when
// home is set, and the sanitizers' settings of a sanitizer build.
std::vector<std::string> Environment(const std::optional<std::string>& home, const std::string& locale = "C.UTF-8") {
  std::vector<std::string> environment{"TERM=xterm", "LC_ALL=" + locale};
  if (home) environment.push_back("HOME=" + *home);
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

// How many of the lines that the terminal showed are exactly line.
int LinesShown(const std::string& shown, const std::string& line) {
  int count = 0;
  std::istringstream lines(shown);
  for (std::string each; std::getline(lines, each);) {
    if (!each.empty() && each.back() == '\r') each.pop_back();
    if (each == line) ++count;
  }
  return count;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

#define SKIP_WITHOUT_TERMINAL(result) \
  if (!(result).noTerminal.empty()) GTEST_SKIP() << "no pseudo-terminal: " << (result).noTerminal

TEST(QxsqlTerminal, UpRunsTheLineAgainAndTheNextSessionOffersIt) {
  testsupport::TempDir home;
  const auto historyFile = home.Path(".qxsql_history");
  auto first = RunSession(Environment(home.path().string()),
                          {{"select 41+1;\r", "42\r\nqxsql> "}, {kUp, "select 41+1;"}, {"\r", "42\r\nqxsql> "}});
  SKIP_WITHOUT_TERMINAL(first);
  EXPECT_EQ(first.missed, "") << first.shown;
  EXPECT_EQ(first.status, 0) << first.shown;
  EXPECT_EQ(LinesShown(first.shown, "42"), 2) << first.shown;
  // Both lines entered, the typed one and the one run again; each once.
  EXPECT_EQ(Occurrences(testsupport::ReadFile(historyFile), "41+1;"), 2);

  auto next = RunSession(Environment(home.path().string()), {{kUp, "select 41+1;"}, {"\r", "42\r\nqxsql> "}});
  EXPECT_EQ(next.missed, "") << next.shown;
  EXPECT_EQ(next.status, 0) << next.shown;
  EXPECT_EQ(LinesShown(next.shown, "42"), 1) << next.shown;
  EXPECT_EQ(Occurrences(testsupport::ReadFile(historyFile), "41+1;"), 3);
}

TEST(QxsqlTerminal, TypedTextReachesTheShellWhole) {
  struct Case {
    std::string name, locale;
    std::vector<Step> steps;
  } cases[] = {
      {"a statement over two lines", "C.UTF-8", {{"select\r", "   ...> "}, {"6*7;\r", "\r\n42\r\n"}}},
      // Pasted SQL holds tabs; completion must not swallow them.
      {"a tab between words", "C.UTF-8", {{"select\t6*7;\r", "\r\n42\r\n"}}},
      {"letters beyond ASCII", "C.UTF-8", {{"select 'čšž';\r", "\r\nčšž\r\n"}}},
      // The shell reads UTF-8 whatever the locale says, as it does from a pipe.
      {"letters beyond ASCII in the C locale", "C", {{"select 'čšž';\r", "\r\nčšž\r\n"}}},
      {"an error, then the next statement",
       "C.UTF-8",
       {{"select from;\r", "syntax error"}, {"select 1;\r", "\r\n1\r\n"}}},
  };
  for (const Case& c : cases) {
    testsupport::TempDir home;
    auto r = RunSession(Environment(home.path().string(), c.locale), c.steps);
    SKIP_WITHOUT_TERMINAL(r);
    EXPECT_EQ(r.missed, "") << c.name << ":\n" << r.shown;
    EXPECT_EQ(r.status, 0) << c.name << ":\n" << r.shown;
  }
}

TEST(QxsqlTerminal, HistoryFileProblemsNeverStopTheShell) {
  testsupport::TempDir dir;
  const std::string notAFolder = dir.Path("plain-file").string();
  testsupport::WriteFile(notAFolder, "x");
  const std::string foreignHome = dir.Path("foreign").string();
  std::filesystem::create_directory(foreignHome);
  const std::string foreignHistory = "select 1;\nselect 2;\n";  // no libedit history
  testsupport::WriteFile(foreignHome + "/.qxsql_history", foreignHistory);
  struct Case {
    std::string name;
    std::optional<std::string> home;
    int warnings;
  } cases[] = {
      {"HOME unset", std::nullopt, 0},
      {"HOME is a file", notAFolder, 1},
      {"HOME is missing", dir.Path("missing").string(), 1},
      {"a history file of another kind", foreignHome, 1},
  };
  for (const Case& c : cases) {
    auto r = RunSession(Environment(c.home), {{"select 41+1;\r", "42\r\nqxsql> "}, {kUp + "\r", "42\r\nqxsql> "}});
    SKIP_WITHOUT_TERMINAL(r);
    EXPECT_EQ(r.missed, "") << c.name << ":\n" << r.shown;
    EXPECT_EQ(r.status, 0) << c.name << ":\n" << r.shown;
    EXPECT_EQ(Occurrences(r.shown, "qxsql: warning: "), c.warnings) << c.name << ":\n" << r.shown;
  }
  EXPECT_EQ(testsupport::ReadFile(foreignHome + "/.qxsql_history"), foreignHistory);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
}

TEST(QxsqlTerminal, LongHistoryKeepsItsNewestThousandLines) {
  testsupport::TempDir home;
  const auto historyFile = home.Path(".qxsql_history");
  // libedit's history file: its header line, then one line per entry.
  std::string history = "_HiStOrY_V2_\n";
  for (int i = 0; i < 1500; ++i) history += "select(" + std::to_string(i) + ");\n";
  testsupport::WriteFile(historyFile, history);
  auto r = RunSession(Environment(home.path().string()), {{kUp, "select(1499);"}, {"\r", "\r\n1499\r\n"}});
  SKIP_WITHOUT_TERMINAL(r);
  EXPECT_EQ(r.missed, "") << r.shown;
  EXPECT_EQ(r.status, 0) << r.shown;
  const std::string kept = testsupport::ReadFile(historyFile);
  EXPECT_EQ(kept.find("\nselect(499);\n"), std::string::npos);
  EXPECT_NE(kept.find("_HiStOrY_V2_\nselect(500);\n"), std::string::npos);
  EXPECT_EQ(kept.substr(kept.size() - 28), "select(1499);\nselect(1499);\n");
}

TEST(QxsqlTerminal, PipedInputShowsNoPromptAndKeepsNoHistory) {
  testsupport::TempDir home;
  auto r = testsupport::RunProcess(
      {"/usr/bin/env", "HOME=" + home.path().string(), testsupport::BinPath("qxsql"), ":memory:"},
      "select 41+1;\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "42\n");
  EXPECT_FALSE(std::filesystem::exists(home.Path(".qxsql_history")));
}

}  // namespace
