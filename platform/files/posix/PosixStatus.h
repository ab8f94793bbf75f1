// The status of a file as the POSIX back ends read it (struct stat), in the
// platform's terms. Only the back ends include this header.
#pragma once

#include <sys/stat.h>

#include "files/FileInfo.h"

inline TEntryInfo EntryInfoOf(const struct stat& st) {
  TEntryInfo info;
  info.LinkCount = st.st_nlink;
  if (S_ISREG(st.st_mode)) info.Kind = TEntryInfo::ekFile;
  else if (S_ISDIR(st.st_mode)) info.Kind = TEntryInfo::ekFolder;
  else if (S_ISLNK(st.st_mode)) info.Kind = TEntryInfo::ekLink;
  else info.Kind = TEntryInfo::ekOther;
  info.Executable = info.Kind == TEntryInfo::ekFile && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  return info;
}
