// Starting programs on POSIX systems: fork and exec, without a shell, and
// pkexec for an elevated start (shell/Launcher.h tells its shape).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "core/Exceptions.h"
#include "desktop/ProgramSearch.h"
#include "shell/Launcher.h"
#include "shell/LauncherPort.h"
#include "shell/SpecialFolders.h"

namespace {

// An argument vector for execv, prepared before fork: the child of a
// threaded process may only make async-signal-safe calls.
class ArgVector {
 public:
  explicit ArgVector(std::vector<std::string> args) : strings_(std::move(args)) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() { return pointers_.data(); }
  const char* file() const { return strings_.front().c_str(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

std::vector<std::string> Utf8Arguments(const TLaunchRequest& request) {
  std::vector<std::string> args{StringToUtf8(request.FileName)};
  for (const UnicodeString& a : request.Arguments) args.push_back(StringToUtf8(a));
  return args;
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

ssize_t ReadSome(int fd, void* data, size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// In a forked child: enter the folder and replace the process image; on
// failure report errno through the pipe (when there is one) and end.
[[noreturn]] void ExecInChild(ArgVector& argv, const std::string& dir, bool searchPath, int reportFd) {
  int err = 0;
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    err = errno;
  } else {
    if (searchPath) {
      ::execvp(argv.file(), argv.get());
    } else {
      ::execv(argv.file(), argv.get());
    }
    err = errno;
  }
  if (reportFd >= 0) WriteAll(reportFd, &err, sizeof err);
  ::_exit(127);
}

// Forks twice so the program belongs to no one and leaves no zombie; the
// close-on-exec pipe stays silent when the exec succeeds.
bool StartDetached(const TLaunchRequest& request) {
  ArgVector argv(Utf8Arguments(request));
  const std::string dir = StringToUtf8(request.Directory);
  const bool searchPath = request.FileName.find(u'/') == UnicodeString::npos;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int err = errno;
      WriteAll(fds[1], &err, sizeof err);
      ::_exit(127);
    }
    if (grandchild > 0) ::_exit(0);
    ExecInChild(argv, dir, searchPath, fds[1]);
  }
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  const ssize_t n = ReadSome(fds[0], &err, sizeof err);
  ::close(fds[0]);
  return n == 0;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

TLaunchResult Failed(UnicodeString reason) { return TLaunchResult{false, std::move(reason)}; }

// The program that sets the variables and the working folder under pkexec.
const char* const kEnvProgram = "/usr/bin/env";

// pkexec, then env with the working folder ("" = the caller's), the
// request's variables and the started-signal's, then the program and its
// arguments. env takes every leading argument that holds "=" for a
// variable and the first other one for the program; the arguments after it
// are passed on untouched.
std::vector<std::string> ElevatedCommand(const TLaunchRequest& request, const UnicodeString& helper) {
  std::string dir = StringToUtf8(request.Directory);
  if (dir.empty()) {
    char cwd[4096];
    dir = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  }
  std::vector<std::string> args{StringToUtf8(helper), kEnvProgram, "-C", dir};
  for (const UnicodeString& var : request.Environment) args.push_back(StringToUtf8(var));
  args.push_back(std::string(LaunchStartedVariable) + "=" + std::to_string(STDOUT_FILENO));
  for (std::string& a : Utf8Arguments(request)) args.push_back(std::move(a));
  return args;
}

// Why an elevated start ended without the started-signal, from the wait
// status of pkexec (or of env or the program, which took its process).
UnicodeString ElevationFailureReason(int status) {
  if (WIFSIGNALED(status))
    return u"pkexec was ended by signal " + IntToStr(WTERMSIG(status)) + u" before the program reported that it runs.";
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 126) return u"The authentication dialog was dismissed (pkexec status 126).";
  if (code == 127)
    return u"No authorisation was granted: it was refused, or it could not be asked for, for example because no "
           u"authentication agent is running (pkexec status 127).";
  return u"pkexec ended with status " + IntToStr(code) + u" before the program reported that it runs.";
}

// Reads the pipe until the started-signal comes (true) or the pipe ends
// (false). Other output before the signal is skipped.
bool AwaitStartedSignal(int fd) {
  char buffer[64];
  for (;;) {
    const ssize_t n = ReadSome(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == LaunchStartedByte) return true;
    }
  }
}

TLaunchResult StartElevated(const TLaunchRequest& request) {
  const UnicodeString helper = FindElevationHelper();
  if (helper.empty()) return Failed(u"pkexec is not installed: there is none on PATH.");
  if (request.FileName.find(u'=') != UnicodeString::npos)
    return Failed(u"The program's path holds \"=\", which env would take for a variable: " + request.FileName);
  // Checked here, since under pkexec their failures come back only as
  // statuses that also mean a refused authorisation.
  if (request.FileName.find(u'/') != UnicodeString::npos && !IsRunnableFile(request.FileName))
    return Failed(u"The program is missing or not executable: " + request.FileName);
  struct stat folder;
  if (!request.Directory.empty() &&
      (::stat(StringToUtf8(request.Directory).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)))
    return Failed(u"The working folder is missing: " + request.Directory);
  ArgVector argv(ElevatedCommand(request, helper));

  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return Failed(SysErrorMessage(errno));
  // pkexec refuses a caller that has already gone, so it stays our child;
  // the program it becomes outlives this process when it has ended.
  const pid_t child = ::fork();
  if (child == 0) {
    // The write end becomes pkexec's standard output, open across exec.
    if (started[1] == STDOUT_FILENO) {
      ::fcntl(STDOUT_FILENO, F_SETFD, 0);
    } else {
      ::dup2(started[1], STDOUT_FILENO);
    }
    ExecInChild(argv, std::string(), false, -1);
  }
  const int forkError = errno;
  ::close(started[1]);
  if (child < 0) {
    ::close(started[0]);
    return Failed(SysErrorMessage(forkError));
  }
  const bool signalled = AwaitStartedSignal(started[0]);
  ::close(started[0]);
  if (signalled) return TLaunchResult{true, UnicodeString()};
  // Every writer has closed the pipe: pkexec, or env or the program in its
  // place, has ended or is ending. (A program that closed its standard
  // output without the signal and ran on would keep us here until it ends.)
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return Failed(ElevationFailureReason(status));
}

// Starts the program as a child; -1 when it could not be started, else
// its exit status once it ended.
int StartAndWait(const TLaunchRequest& request) {
  ArgVector argv(Utf8Arguments(request));
  const std::string dir = StringToUtf8(request.Directory);
  const bool searchPath = request.FileName.find(u'/') == UnicodeString::npos;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ExecInChild(argv, dir, searchPath, fds[1]);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return -1;
  }
  int err = 0;
  const ssize_t n = ReadSome(fds[0], &err, sizeof err);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (n != 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool StartDetachedProgram(const TLaunchRequest& request) { return StartDetached(request); }

TLaunchResult StartElevatedProgram(const TLaunchRequest& request) { return StartElevated(request); }

int RunProgramAndWait(const TLaunchRequest& request) { return StartAndWait(request); }

UnicodeString FindElevationHelper() {
  const std::string path = EnvironmentValue("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/pkexec";
      if (IsRunnableFile(Utf8ToString(candidate))) return Utf8ToString(candidate);
    }
    start = end + 1;
  }
  return UnicodeString();
}

std::vector<UnicodeString> UserSessionEnvironment() {
  std::vector<UnicodeString> vars;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY",
                           "XDG_RUNTIME_DIR"}) {
    const std::string value = EnvironmentValue(name);
    if (!value.empty()) vars.push_back(Utf8ToString(std::string(name) + "=" + value));
  }
  UnicodeString desktop;
  if (platform::SHGetSpecialFolderPathW(desktop, CSIDL_DESKTOPDIRECTORY, true))
    vars.push_back(u"XDG_DESKTOP_DIR=" + desktop);
  vars.push_back(u"PKEXEC_UID=" + IntToStr(::getuid()));
  return vars;
}

void SignalLaunchStarted() {
  const char* value = std::getenv(LaunchStartedVariable);
  if (value == nullptr) return;
  const std::string text = value;
  ::unsetenv(LaunchStartedVariable);
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return;
  const int fd = std::stoi(text);
  if (::fcntl(fd, F_GETFD) < 0) return;

  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(fd, &LaunchStartedByte, 1);
  ::sigaction(SIGPIPE, &previous, nullptr);

  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, fd);
    ::close(null);
  }
}
