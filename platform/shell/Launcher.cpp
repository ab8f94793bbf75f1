#include "shell/Launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

TLaunchHook& Hook() {
  static TLaunchHook hook;
  return hook;
}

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

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// pkexec starts its command with a bare environment; the display variables
// go along through env so that the program can open its window.
std::vector<std::string> DisplayEnvironment() {
  std::vector<std::string> vars;
  for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"}) {
    const std::string value = EnvironmentValue(name);
    if (!value.empty()) vars.push_back(std::string(name) + "=" + value);
  }
  if (EnvironmentValue("XAUTHORITY").empty() && !EnvironmentValue("HOME").empty()) {
    const std::string cookie = EnvironmentValue("HOME") + "/.Xauthority";
    if (::access(cookie.c_str(), R_OK) == 0) vars.push_back("XAUTHORITY=" + cookie);
  }
  return vars;
}

// The command run under pkexec: a shell that enters the working folder,
// tells the caller "started" by one byte on its standard output, and then
// becomes the program. When pkexec refuses (the user declines, no agent),
// the byte never comes and the pipe closes.
const char* const kElevatedScript =
    "cd \"$1\" || exit 126\n"
    "shift\n"
    "printf x\n"
    "exec \"$@\" >/dev/null\n";

bool StartElevated(const TLaunchRequest& request) {
  const UnicodeString helper = FindElevationHelper();
  if (helper.empty()) return false;
  std::vector<std::string> args{StringToUtf8(helper), "/usr/bin/env"};
  for (std::string& var : DisplayEnvironment()) args.push_back(std::move(var));
  args.insert(args.end(), {"/bin/sh", "-c", kElevatedScript, "sh"});
  std::string dir = StringToUtf8(request.Directory);
  if (dir.empty()) {
    char cwd[4096];
    dir = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  }
  args.push_back(dir);
  for (std::string& a : Utf8Arguments(request)) args.push_back(std::move(a));
  ArgVector argv(std::move(args));

  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return false;
  // pkexec refuses a caller that has already gone, so it stays our child.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(started[1], STDOUT_FILENO);  // dup2 clears close-on-exec
    ExecInChild(argv, std::string(), false, -1);
  }
  ::close(started[1]);
  if (child < 0) {
    ::close(started[0]);
    return false;
  }
  char byte = 0;
  const bool ok = ReadSome(started[0], &byte, 1) == 1 && byte == 'x';
  ::close(started[0]);
  if (!ok) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return ok;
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

int LaunchProgramAndWait(const TLaunchRequest& request) {
  if (Hook()) return Hook()(request) ? 0 : -1;
  if (request.FileName.empty() || request.Elevated) return -1;
  return StartAndWait(request);
}

bool LaunchProgram(const TLaunchRequest& request) {
  if (Hook()) return Hook()(request);
  if (request.FileName.empty()) return false;
  return request.Elevated ? StartElevated(request) : StartDetached(request);
}

UnicodeString FindElevationHelper() {
  const std::string path = EnvironmentValue("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/pkexec";
      if (IsExecutableFile(candidate)) return Utf8ToString(candidate);
    }
    start = end + 1;
  }
  return UnicodeString();
}

void SetLaunchHook(TLaunchHook hook) { Hook() = std::move(hook); }
