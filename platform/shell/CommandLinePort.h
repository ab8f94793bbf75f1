// What the system records of the running process, for shell/CommandLine.cpp:
// each back end answers it (shell/posix/CommandLinePosix.cpp).
#pragma once

#include <vector>

#include "text/UnicodeText.h"

// The arguments the system started the process with, the program's name
// (as it was called) first; none when the system does not tell them.
std::vector<UnicodeString> SystemProcessArguments();
// The full path of the running program file; "" when it cannot be read.
UnicodeString SystemProgramFileName();
// The command line as the process was started with it, where the system
// keeps one (Windows); "" where it keeps only the arguments (Linux).
UnicodeString SystemCommandLine();
// The process's arguments from those of main(): on Linux main's own, read
// as UTF-8; on Windows the system's (SystemProcessArguments), since main's
// come in the ANSI code page, which cannot hold every name.
std::vector<UnicodeString> ArgumentsOfMain(int argc, const char* const* argv);
