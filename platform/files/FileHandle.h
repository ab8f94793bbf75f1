// An open file or folder of the system, owned: the handle is closed when its
// owner goes, on every path out of a function, so no error path leaks one.
//
// The calls answer a failure with false (or -1) and the system's reason as
// its own error code (an errno value, a Win32 error code on Windows:
// core/SysErrorCodes.h), so that each caller words its own message with
// SysErrorMessage. The system calls themselves are in the back end
// (files/posix/FileHandlePosix.cpp, files/win32/FileHandleWin32.cpp); the
// loops built on them are shared (files/FileHandle.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "files/FileInfo.h"
#include "files/NativeHandle.h"
#include "text/UnicodeText.h"

enum class TFileAccess { Read, Write, ReadWrite };
enum class TFileOpening {
  Existing,          // the file must exist
  CreateOrTruncate,  // a missing file is made, an existing one emptied
};
enum class TFileSeekFrom { Begin, Current, End };

class TFileHandle {
 public:
  TFileHandle() noexcept = default;  // no file
  explicit TFileHandle(TNativeHandle handle) noexcept : FHandle(handle) {}
  ~TFileHandle();
  TFileHandle(TFileHandle&& other) noexcept;
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Opens the file at Path, following links. A file made here may be read
  // and written by everyone the process's default permissions allow.
  // No file, with the reason, when it cannot be opened.
  static TFileHandle Open(const UnicodeString& Path, TFileAccess Access, TFileOpening Opening,
                          int* Error = nullptr);
  // Opens the file at Path to read, without waiting on it: a FIFO or a
  // terminal in place of a file neither blocks the open nor becomes the
  // process's terminal. For a short look at a file found to be a plain one.
  static TFileHandle OpenToProbe(const UnicodeString& Path);

  bool IsOpen() const noexcept { return FHandle != kNoNativeHandle; }
  // The system's handle, for the back ends of the platform's services.
  TNativeHandle Native() const noexcept { return FHandle; }
  // Closes the file now. False with the reason: a write that the system
  // delayed can fail here. A handle without a file answers true.
  bool Close(int* Error = nullptr);

  // What the open file is (Kind ekLink never occurs: a link is opened
  // through or not at all).
  bool Info(TEntryInfo& Info, int* Error = nullptr) const;

  // Reads up to Size bytes at the position: how many were read, 0 at the
  // end, -1 with the reason. An interrupted call is made again.
  int64_t Read(void* Buffer, size_t Size, int* Error = nullptr) const;
  // Writes up to Size bytes at the position: how many were written, -1
  // with the reason. An interrupted call is made again.
  int64_t Write(const void* Data, size_t Size, int* Error = nullptr) const;
  // Moves the position; the new position, or -1 with the reason.
  int64_t Seek(int64_t Offset, TFileSeekFrom From, int* Error = nullptr) const;
  // Makes the system put what was written on the disk.
  bool Flush(int* Error = nullptr) const;

  // Writes all Size bytes, in as many calls as it takes.
  bool WriteAll(const void* Data, size_t Size, int* Error = nullptr) const;
  // Reads from the position to the end and hands each piece to Sink as it
  // arrives; false with the reason when a read fails. What Sink raises
  // ends the reading and goes on to the caller.
  bool ReadChunks(const std::function<void(const char* Data, size_t Size)>& Sink, int* Error = nullptr) const;
  // Reads from the position to the end and adds what it reads to Content:
  // the one reader of whole files, whose callers word their own errors.
  bool ReadToEnd(std::string& Content, int* Error = nullptr) const;

  // Gives this file the read, write and execute permissions of Source, so
  // that a copy of a program can run.
  bool CopyPermissionsFrom(const TFileHandle& Source, int* Error = nullptr) const;
  // Lets the file be run by whoever may read it.
  bool AllowExecution(int* Error = nullptr) const;

 private:
  TNativeHandle FHandle = kNoNativeHandle;
};

// Why a whole file could not be read: the opening failed (a folder is
// refused there, with kErrIsFolder) or a read did, with the system's reason.
struct TWholeFileFailure {
  bool AtOpening = false;
  int Error = 0;
};
// Reads the whole file at Path, links followed, into Content (replacing
// what it held): the one reader of whole files, whose callers word their
// own errors from Failure. False when it fails.
bool ReadWholeFile(const UnicodeString& Path, std::string& Content, TWholeFileFailure& Failure);
