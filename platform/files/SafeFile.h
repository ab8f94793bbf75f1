// Writing a file so that it is never seen half-written: the bytes go to a
// temporary file in the same folder, which replaces the file by a rename
// only when everything was written and flushed. Until Commit, an existing
// file keeps its old content; a writer destroyed without Commit removes its
// temporary file.
#pragma once

#include <cstddef>

#include "text/UnicodeText.h"

class TSafeFileWriter {
 public:
  // Whether Commit flushes the bytes to the disk before the rename. Without
  // it the rename still guarantees that no process ever sees a partial
  // file; what a power failure keeps is left to the file system. Writers of
  // many files (an installation) skip it for speed.
  enum TSync { Sync, NoSync };

  // Raises EFCreateError "Cannot create file "%s". %s" when the temporary
  // file cannot be made (missing folder, no permission, ...).
  explicit TSafeFileWriter(const UnicodeString& fileName, TSync sync = Sync);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Raises EWriteError "Stream write error" with the system's reason (a
  // full disk, ...) when the bytes cannot be written.
  void Write(const void* data, size_t size);
  // Flushes (with Sync) and renames the temporary file into place.
  void Commit();

 private:
  void Discard();

  UnicodeString FFileName;
  TSync FSync;
  std::string FTempName;
  int FFd = -1;
};
