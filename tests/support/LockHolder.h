// Another process that holds a lock on a database file: qxsql, fed its
// statements through a pipe, runs a "begin exclusive" (or another begin)
// and keeps the transaction open until it is told to commit or its input
// ends.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Process.h"

namespace testsupport {

class LockHolder {
 public:
  // Starts qxsql on the file, runs `begin` and returns once the lock is
  // held.
  LockHolder(const std::string& file, const std::string& begin, const std::string& password = "") {
    signal(SIGPIPE, SIG_IGN);  // a holder that died must fail the test, not kill it
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{BinPath("qxsql")};
    if (!password.empty()) argv.insert(argv.end(), {"--password", password});
    argv.push_back(file);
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
    Send(begin + ";\nselect 'held';\n", "held\n");
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Tells the holder to commit, without waiting for it.
  void ReleaseSoon() { Write("commit;\n"); }
  // Ends the holder (its open transaction is rolled back) and waits for it.
  void Release() {
    if (pid_ <= 0) return;
    close(input_);
    close(output_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  void Write(const std::string& text) {
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("the lock holder does not take input");
  }

  // Writes the statements and waits (up to 20 s) until the output ends with
  // `answer`.
  void Send(const std::string& statements, const std::string& answer) {
    Write(statements);
    std::string got;
    while (got.size() < answer.size() || got.compare(got.size() - answer.size(), answer.size(), answer) != 0) {
      pollfd p{output_, POLLIN, 0};
      char buf[256];
      ssize_t n = poll(&p, 1, 20000) == 1 ? read(output_, buf, sizeof buf) : -1;
      if (n <= 0) throw std::runtime_error("the lock holder did not answer: " + got);
      got.append(buf, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

}  // namespace testsupport
