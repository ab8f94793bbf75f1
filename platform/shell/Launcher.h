// Starting another program, standing in for ShellExecuteExW: the program
// runs on its own in the given working folder and the caller does not wait
// for it. An elevated start goes through pkexec (polkit).
#pragma once

#include <functional>
#include <vector>

#include "text/UnicodeText.h"

struct TLaunchRequest {
  UnicodeString FileName;                // program file; a bare name is looked up on PATH
  std::vector<UnicodeString> Arguments;  // without the program name
  UnicodeString Directory;               // working folder; "" keeps the caller's
  bool Elevated = false;                 // run as the administrator (root)
};

// Starts the program. An ordinary start answers true once the program is
// running, false when it cannot be started (missing, not executable, a bad
// working folder). An elevated start answers true once the elevation helper
// has granted the rights and the program is being started; false when the
// helper is not installed, the user declines its prompt, or it fails.
bool LaunchProgram(const TLaunchRequest& request);

// Starts the program as a child of this process, with the caller's standard
// streams, and waits until it ends. Answers its exit status (128 + the
// signal's number when a signal ended it), or -1 when it cannot be started.
// An elevated request is not waited for: it answers -1. With a hook set,
// the hook's true answers 0 and its false -1.
int LaunchProgramAndWait(const TLaunchRequest& request);

// The elevation helper (pkexec) found on PATH; "" when it is not installed.
UnicodeString FindElevationHelper();

// Replaces the starting of programs (for tests): while a hook is set, every
// request goes to it and its answer is returned. An empty hook removes it.
using TLaunchHook = std::function<bool(const TLaunchRequest&)>;
void SetLaunchHook(TLaunchHook hook);
