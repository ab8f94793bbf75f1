// The version of a program file, four numbers joined by full stops. On
// Windows it is the string "FileVersion" of the file's version resource
// (win32/VersionInfoWin32.cpp); the installer's own resource carries the
// project's version. Linux programs have no such resource: there the
// installer knows its own version from the build, and other files have
// none.
#pragma once

#include "text/UnicodeText.h"

class TVersionInfo {
 public:
  explicit TVersionInfo(UnicodeString FileName) : FFileName(std::move(FileName)) {}
  const UnicodeString& FileName() const { return FFileName; }
  // "FileVersion" of the file, for example "1.0.0.0"; "" when unknown.
  UnicodeString FileVersion() const;

 private:
  UnicodeString FFileName;
};
