// Starting programs on this system, for shell/Launcher.cpp: each back end
// answers it (shell/posix/LauncherPosix.cpp). The requests come checked: a
// program is named, and no hook is set.
#pragma once

#include "shell/Launcher.h"

// An ordinary start that is not waited for: true once the program runs.
bool StartDetachedProgram(const TLaunchRequest& request);
// A start with the administrator's rights (StartProgram's contract).
TLaunchResult StartElevatedProgram(const TLaunchRequest& request);
// An ordinary start, waited for (LaunchProgramAndWait's contract).
int RunProgramAndWait(const TLaunchRequest& request);
