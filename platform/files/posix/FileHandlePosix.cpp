// TFileHandle on POSIX systems: a descriptor, opened close-on-exec so that
// no program started from here inherits it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/FailWith.h"
#include "files/FileHandle.h"
#include "files/posix/PosixStatus.h"

namespace {

// The access modes are values to choose from, not bits to combine, so each case assigns flags
// before the opening adds its own. Without CreateOrTruncate a missing file makes the open fail.
int OpenFlags(TFileAccess access, TFileOpening opening) {
  int flags = O_RDONLY;
  if (access == TFileAccess::Write) flags = O_WRONLY;
  if (access == TFileAccess::ReadWrite) flags = O_RDWR;
  if (opening == TFileOpening::CreateOrTruncate) flags |= O_CREAT | O_TRUNC;
  return flags | O_CLOEXEC;
}

}  // namespace

TFileHandle TFileHandle::Open(const UnicodeString& Path, TFileAccess Access, TFileOpening Opening, int* Error) {
  // The mode 0666 counts only when the call creates the file, and the umask still takes bits away.
  const int fd = ::open(StringToUtf8(Path).c_str(), OpenFlags(Access, Opening), 0666);
  if (fd < 0) FailWith(Error, errno);
  // A failed open gives -1, which is kNoNativeHandle, so the caller gets a handle that is not
  // open.
  return TFileHandle(fd);
}

TFileHandle TFileHandle::OpenToProbe(const UnicodeString& Path) {
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  return TFileHandle(::open(StringToUtf8(Path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

bool TFileHandle::Close(int* Error) {
  if (FHandle < 0) return true;
  const int fd = FHandle;
  FHandle = kNoNativeHandle;
  // The descriptor is gone whatever close answers; it is never closed twice.
  return ::close(fd) == 0 || FailWith(Error, errno);
}

bool TFileHandle::Info(TEntryInfo& Info, int* Error) const {
  struct stat st;
  if (::fstat(FHandle, &st) != 0) return FailWith(Error, errno);
  Info = EntryInfoOf(st);
  return true;
}

// May return fewer bytes than Size; 0 is the end of the file, -1 a failure. A call interrupted
// before it moved any data is repeated.
int64_t TFileHandle::Read(void* Buffer, size_t Size, int* Error) const {
  ssize_t n;
  do n = ::read(FHandle, Buffer, Size);
  while (n < 0 && errno == EINTR);
  if (n < 0) FailWith(Error, errno);
  return n;
}

// A short count is no failure: the caller writes the rest.
int64_t TFileHandle::Write(const void* Data, size_t Size, int* Error) const {
  ssize_t n;
  do n = ::write(FHandle, Data, Size);
  while (n < 0 && errno == EINTR);
  if (n < 0) FailWith(Error, errno);
  return n;
}

// Returns the new position counted from the start: -4 from the End of a 10-byte file gives 6.
int64_t TFileHandle::Seek(int64_t Offset, TFileSeekFrom From, int* Error) const {
  int whence = SEEK_SET;
  if (From == TFileSeekFrom::Current) whence = SEEK_CUR;
  if (From == TFileSeekFrom::End) whence = SEEK_END;
  const off_t pos = ::lseek(FHandle, Offset, whence);
  if (pos < 0) FailWith(Error, errno);
  return pos;
}

bool TFileHandle::Flush(int* Error) const { return ::fsync(FHandle) == 0 || FailWith(Error, errno); }

bool TFileHandle::CopyPermissionsFrom(const TFileHandle& Source, int* Error) const {
  struct stat st;
  if (::fstat(Source.FHandle, &st) != 0) return FailWith(Error, errno);
  // The mask leaves out set-user-ID, set-group-ID and sticky, so the source's are not passed on.
  return ::fchmod(FHandle, st.st_mode & 0777) == 0 || FailWith(Error, errno);
}

bool TFileHandle::AllowExecution(int* Error) const {
  // An execute bit for each read bit: owner, group and others alike.
  struct stat st;
  if (::fstat(FHandle, &st) != 0) return FailWith(Error, errno);
  // 0640 has read bits 0440, shifted to 0110, which gives 0750.
  return ::fchmod(FHandle, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) == 0 || FailWith(Error, errno);
}
