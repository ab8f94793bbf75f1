// Another process that holds a lock on a database file: qxsql, fed its
// statements through a pipe, runs a "begin exclusive" (or another begin)
// and keeps the transaction open until it is told to commit or its input
// ends.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"

namespace testsupport {

class LockHolder {
 public:
  // Starts qxsql on the file, runs `begin` and returns once the lock is
  // held.
  LockHolder(const std::string& file, const std::string& begin, const std::string& password = "") {
    std::vector<std::string> argv{BinPath("qxsql")};
    if (!password.empty()) argv.insert(argv.end(), {"--password", password});
    argv.push_back(file);
    Start(argv);
    try {
      Send(begin + ";\nselect 'held';\n", "held\n");
    } catch (...) {
      Release();  // a holder that does not answer must not outlive the test
      throw;
    }
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Tells the holder to commit, without waiting for it.
  void ReleaseSoon() { Write("commit;\n"); }
  // Ends the holder (its open transaction is rolled back) and waits for it.
  void Release();

 private:
  // Starts argv with its standard input and output on pipes to this
  // process; its errors go where the test's go.
  void Start(std::vector<std::string> argv);
  void Write(const std::string& text);
  // Appends what the holder has written to got, waiting up to timeout for
  // it; false when nothing came, or the output ended.
  bool ReadSome(std::string& got, std::chrono::milliseconds timeout);

  // Writes the statements and waits (up to 20 s) until the output ends with
  // `answer`.
  void Send(const std::string& statements, const std::string& answer) {
    Write(statements);
    std::string got;
    while (got.size() < answer.size() || got.compare(got.size() - answer.size(), answer.size(), answer) != 0) {
      if (!ReadSome(got, std::chrono::seconds(20))) throw std::runtime_error("the lock holder did not answer: " + got);
    }
  }

#if defined(_WIN32)
  HANDLE process_ = nullptr;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
#else
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
#endif
};

#if defined(_WIN32)

inline void LockHolder::Release() {
  if (process_ == nullptr) return;
  CloseHandle(input_);
  CloseHandle(output_);
  WaitForSingleObject(process_, INFINITE);
  CloseHandle(process_);
  process_ = nullptr;
}

inline void LockHolder::Start(std::vector<std::string> argv) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
  if (!CreatePipe(&childIn, &input_, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  const OwnedHandle in(childIn);
  if (!CreatePipe(&output_, &childOut, &inherit, 0)) {
    CloseHandle(input_);
    throw std::runtime_error("CreatePipe failed");
  }
  const OwnedHandle out(childOut);
  // The test's ends stay with the test: a holder that kept a copy of its
  // input's write end would never see its input end.
  SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &childErr, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  const OwnedHandle err(childErr);
  PROCESS_INFORMATION started{};
  try {
    started = StartProcess(argv, in.handle, out.handle, err.handle);
  } catch (...) {
    CloseHandle(input_);
    CloseHandle(output_);
    throw;
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
}

// ::WriteFile and ::ReadFile are the Win32 calls, not the whole-file
// helpers of this namespace.
inline void LockHolder::Write(const std::string& text) {
  DWORD written = 0;
  if (!::WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written != text.size())
    throw std::runtime_error("the lock holder does not take input");
}

// An anonymous pipe cannot be waited on: it is polled.
inline bool LockHolder::ReadSome(std::string& got, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  DWORD available = 0;
  while (PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) && available == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  char buf[256];
  DWORD n = 0;
  if (available == 0 || !::ReadFile(output_, buf, sizeof buf, &n, nullptr) || n == 0) return false;
  got.append(buf, n);
  return true;
}

#else

inline void LockHolder::Release() {
  if (pid_ <= 0) return;
  close(input_);
  close(output_);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

inline void LockHolder::Start(std::vector<std::string> argv) {
  signal(SIGPIPE, SIG_IGN);  // a holder that died must fail the test, not kill it
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

inline void LockHolder::Write(const std::string& text) {
  if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("the lock holder does not take input");
}

inline bool LockHolder::ReadSome(std::string& got, std::chrono::milliseconds timeout) {
  pollfd p{output_, POLLIN, 0};
  char buf[256];
  const ssize_t n = poll(&p, 1, static_cast<int>(timeout.count())) == 1 ? read(output_, buf, sizeof buf) : -1;
  if (n <= 0) return false;
  got.append(buf, static_cast<size_t>(n));
  return true;
}

#endif

}  // namespace testsupport
