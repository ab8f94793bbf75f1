// The version of a program file. The installer carries its own version,
// four numbers joined by full stops, in the build (the project's version);
// other files have none here.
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
