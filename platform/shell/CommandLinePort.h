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
