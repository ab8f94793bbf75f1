// Finding a program by name in the folders of PATH, as a launcher's Exec
// line finds it.
#pragma once

#include "text/UnicodeText.h"

// The path of the first executable plain file Name (a name without a
// folder) in the folders of PATH, in their order; without PATH, the
// system's default folders. Empty text when there is none. Entries of PATH
// that are empty or relative are passed over: they name a folder that
// depends on where a program is started from.
UnicodeString FindProgramOnPath(const UnicodeString& Name);

// True when Path is a plain file that this process may run.
bool IsRunnableFile(const UnicodeString& Path);
