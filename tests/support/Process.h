// Runs a program of the build and collects its exit status and output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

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

}  // namespace testsupport
