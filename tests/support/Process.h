// Runs a program of the build and collects its exit status and output.
// POSIX: fork and exec. Windows: CreateProcessW, with the arguments quoted
// the way the C runtime and CommandLineToArgvW split them again.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

struct ProcessResult {
  int status = -1;  // exit status; POSIX: 128 + signal for a signal
  std::string out;
  std::string err;
};

#if defined(_WIN32)

// The command line that a Windows program's C runtime splits back into
// argv (UTF-8 here, UTF-16 there): each argument in quotes, a quote written
// \", and the backslashes before a quote, or before the closing one,
// doubled.
inline std::wstring CommandLineOf(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += L' ';
    line += L'"';
    size_t backslashes = 0;
    for (const char16_t c : Utf8ToString(arg)) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      line.append(c == u'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      line += static_cast<wchar_t>(c);
      backslashes = 0;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
  }
  return line;
}

// A handle that is closed when it goes.
struct OwnedHandle {
  HANDLE handle = nullptr;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// A handle to a file that a child process inherits as one of its standard
// handles.
inline HANDLE InheritableFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot open " + path.string() + " for a child process (error " +
                             std::to_string(GetLastError()) + ")");
  return file;
}

// Starts the program of argv[0] with the given standard handles (which it
// inherits) and no console; the caller waits for it and closes its handles.
inline PROCESS_INFORMATION StartProcess(const std::vector<std::string>& argv, HANDLE in, HANDLE out, HANDLE err) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // The program is the command line's first part, so that CreateProcessW
  // finds it as a shell would (".exe" may be left out).
  std::wstring commandLine = CommandLineOf(argv);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process))
    throw std::runtime_error("cannot start " + argv[0] + " (error " + std::to_string(GetLastError()) + ")");
  return process;
}

// Runs argv[0] with the given arguments and standard input; waits for it.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {}) {
  TempDir dir;
  const auto inPath = dir.Path("stdin"), outPath = dir.Path("stdout"), errPath = dir.Path("stderr");
  WriteFile(inPath, input);
  PROCESS_INFORMATION process{};
  {
    // The child has its own copies; these go before its output is read.
    const OwnedHandle in(InheritableFile(inPath, GENERIC_READ, OPEN_EXISTING));
    const OwnedHandle out(InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS));
    const OwnedHandle err(InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS));
    process = StartProcess(argv, in.handle, out.handle, err.handle);
  }
  ProcessResult r;
  DWORD code = 0;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  r.status = static_cast<int>(code);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

inline std::string BinPath(const std::string& name) { return std::string(QX_BIN_DIR) + "/" + name + ".exe"; }

#else

// Runs argv[0] with the given arguments and standard input; waits for it.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {}) {
  TempDir dir;
  const auto inPath = dir.Path("stdin"), outPath = dir.Path("stdout"), errPath = dir.Path("stderr");
  WriteFile(inPath, input);
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(inPath.c_str(), "rb", stdin) || !freopen(outPath.c_str(), "wb", stdout) ||
        !freopen(errPath.c_str(), "wb", stderr))
      _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ProcessResult r;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

inline std::string BinPath(const std::string& name) { return std::string(QX_BIN_DIR) + "/" + name; }

#endif

}  // namespace testsupport
