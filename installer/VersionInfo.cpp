/*
 * Gives the built-in version when the name equals ProgramFileName(), else an empty text.
 */
#include "VersionInfo.h"

#include "shell/CommandLine.h"

#ifndef QX_FILE_VERSION
#error "QX_FILE_VERSION must name the program's version"
#endif

UnicodeString TVersionInfo::FileVersion() const {
  if (FFileName != ProgramFileName()) return UnicodeString();
  return Utf8ToString(QX_FILE_VERSION);
}
