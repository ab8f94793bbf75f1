// The two launchers of the installer: start a program with a parameter text
// in a working folder, as it is or with administrator rights. Neither waits
// for the started program.
#pragma once

#include "text/UnicodeText.h"

// The show command of a normally shown window; a macro of the system's
// headers on Windows, defined here only where they have not.
#ifndef SW_SHOW
inline constexpr int SW_SHOW = 5;
#endif

// The parameter text is split into arguments by the Windows quoting rules
// (CommandLineToArgvW). True when the program was started.
bool RunProgram(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                int ShowCommand);
// As RunProgram, with administrator rights through the system's elevation
// prompt, for the user of this process. On Windows that is User Account
// Control (ShellExecuteExW with the verb "runas"): true once the system
// made the program's process; false when the user declines the prompt
// (ERROR_CANCELLED) or the program cannot be started. On Linux it is
// pkexec, and the program gets this user's home, folders, desktop, display
// and user id (see UserSessionEnvironment), not root's: true once the
// program signalled that it runs (it calls SignalLaunchStarted); false when
// there is no elevation helper, the user declines the prompt, no
// authentication agent runs, or the program cannot be started or ends
// before it signalled. On failure the reason, in English, goes to
// FailureReason when one is given.
bool RunElevated(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                 int ShowCommand, UnicodeString* FailureReason = nullptr);

// As RunProgram, but waits until the started program ends and answers its
// exit status; -1 when it could not be started.
int RunProgramAndWait(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                      int ShowCommand);
