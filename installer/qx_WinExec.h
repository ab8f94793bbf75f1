// The two launchers of the installer: start a program with a parameter text
// in a working folder, as it is or with administrator rights. Neither waits
// for the started program.
#pragma once

#include "text/UnicodeText.h"

// The show command of a normally shown window.
inline constexpr int SW_SHOW = 5;

// The parameter text is split into arguments by the Windows quoting rules
// (CommandLineToArgvW). True when the program was started.
bool RunProgram(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                int ShowCommand);
// As RunProgram, with administrator rights through the system's elevation
// prompt (pkexec). False when there is no elevation helper, the user
// declines the prompt, or the start fails.
bool RunElevated(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                 int ShowCommand);

// As RunProgram, but waits until the started program ends and answers its
// exit status; -1 when it could not be started.
int RunProgramAndWait(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                      int ShowCommand);
