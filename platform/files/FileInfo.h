// What an entry of the file system is: a file, a folder, a link or
// something else, read for a decision before the entry is opened or changed.
#pragma once

#include <cstdint>

#include "text/UnicodeText.h"

struct TEntryInfo {
  enum TKind { ekNone, ekFile, ekFolder, ekLink, ekOther };
  TKind Kind = ekNone;       // ekNone: there is no such entry
  uint64_t LinkCount = 0;    // names of the file (hard links)
  bool Executable = false;   // a plain file that the system would run for someone
                             // (on Windows by its name: .exe, .com, .bat, .cmd)
};

// What Path names, links followed on the way and at its end (so never
// ekLink). ekNone when nothing can be reached under it.
TEntryInfo PathInfo(const UnicodeString& Path);
