// Writing a file so that it is never seen half-written: the bytes go to a
// new temporary file in the same folder, which replaces the file by a rename
// only when everything was written and flushed. Until then an existing file
// keeps its old content; a writer destroyed before the rename removes its
// temporary file.
//
// The temporary file is made exclusively under a fresh random name, without
// following a link, so that nothing planted in the folder (a link under a
// guessable name) is ever written through. The rename replaces an entry of
// the final name as it is: a link is replaced, not followed, and a file with
// other names (hard links) keeps its content, mode and attributes under
// those names.
//
// Hidden is also kept as a line of the folder's list of hidden files
// (files/HiddenList.h), which takes the file's final name: added before
// the rename for a hidden file, taken off after it for any other, so the
// list is right once the file bears its name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/FileHandle.h"
#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

class TSafeFileWriter {
 public:
  // Whether the file is flushed to the disk before the rename. Without it the
  // rename still guarantees that no process ever sees a partial file; what a
  // power failure keeps is left to the file system. Writers of many files (an
  // installation) skip it for speed.
  enum TSync { Sync, NoSync };

  // The file FileName, in a folder reached by its path (links followed on
  // the way: a path the program or the user chose). Raises EFCreateError
  // "Cannot create file "%s". %s" when the temporary file cannot be made
  // (missing folder, no permission, ...).
  explicit TSafeFileWriter(const UnicodeString& fileName, TSync sync = Sync);
  // The file Name in the open folder. Raises EFCreateError as above.
  TSafeFileWriter(const TFolderHandle& folder, const UnicodeString& name, TSync sync = Sync);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Raises EWriteError "Stream write error" with the system's reason (a full
  // disk, ...) when the bytes cannot be written.
  void Write(const void* data, size_t size);
  // Writes the whole content of the file Source (a file the program names,
  // reached by its path) and gives the new file Source's permissions, so
  // that a copy of a program can run. Raises EFOpenError, EReadError or
  // EWriteError naming the file.
  void CopyFrom(const UnicodeString& source);
  // Gives the new file read-only, hidden and system from the attribute word
  // (files/FileAttributes.h) before it takes its name; the last word given
  // decides whether the name is listed as hidden at the commit. Raises
  // EOSError.
  void SetAttributes(uint32_t attrs);
  // Lets the new file be run (a launcher, a program).
  void SetExecutable();

  // Flushes (with Sync) and closes the new file; raises EWriteError. Once is
  // enough; TryCommit and Commit call it.
  void Finish();
  // Gives the new file its name, replacing what bears it, and lists the
  // name in the folder's list of hidden files, or takes it off, as the new
  // file is hidden or not. False with the system's reason (its error code)
  // when the name cannot be taken (a folder of that name, an entry that may
  // not be replaced); the temporary file stays, a line added for it is
  // taken back, and TryCommit may be called again. Raises EFileSystemError
  // when the list cannot be read or written: before the rename for a
  // hidden file (which then keeps the temporary file), after it otherwise.
  bool TryCommit(int* error = nullptr);
  // Finish and the rename; raises EFCreateError "Cannot create file "%s". %s"
  // when the rename fails, and EFileSystemError as TryCommit.
  void Commit();

  const UnicodeString& FileName() const { return FFileName; }

 private:
  void Create(const UnicodeString& name);
  void Discard();

  TFolderHandle FFolder;
  UnicodeString FFileName;  // the final name with its folder, for messages
  UnicodeString FName;      // the final name in the folder
  TSync FSync;
  UnicodeString FTempName;  // in the folder; empty once renamed or removed
  TFileHandle FFile;        // the temporary file until Finish
  bool FBroken = false;  // a write or the flush failed
  bool FHidden = false;  // the new file carries the hidden attribute
};
