// The folder handle on POSIX systems: an open descriptor of the folder, and
// the *at calls with O_NOFOLLOW / AT_SYMLINK_NOFOLLOW for every entry.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/FailWith.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/posix/FileAttributesPosix.h"
#include "files/posix/PosixStatus.h"

namespace {

// Flags of every open of an entry: never through a link, never blocking on
// a FIFO that someone put in place of a file.
constexpr int kEntryOpen = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

}  // namespace

TFolderHandle TFolderHandle::Open(const UnicodeString& Path) {
  const int fd = Path.empty() ? -1 : ::open(StringToUtf8(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EFileSystemError(u"Cannot open folder", Path, SysErrorMessage(Path.empty() ? ENOENT : errno));
  return TFolderHandle(TFileHandle(fd), ExcludeTrailingPathDelimiter(Path));
}

TFolderHandle TFolderHandle::OpenFolder(const UnicodeString& Name, bool Create) const {
  CheckEntryName(FPath, Name);
  const std::string name = StringToUtf8(Name);
  bool made = false;
  if (Create) {
    made = ::mkdirat(NativeHandle(), name.c_str(), 0777) == 0;
    if (!made && errno != EEXIST)
      throw EFileSystemError(u"Cannot create folder", PathOf(Name), SysErrorMessage(errno));
  }
  TFileHandle folder(::openat(NativeHandle(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.IsOpen()) {
    int error = errno;
    // A link to a folder fails with ENOTDIR on some systems: say what it is.
    struct stat st;
    if (error == ENOTDIR && ::fstatat(NativeHandle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      error = ELOOP;
    throw EFileSystemError(u"Cannot open folder", PathOf(Name), NoFollowReason(error));
  }
  if (made) GiveToFolderOwner(folder);
  return TFolderHandle(std::move(folder), PathOf(Name));
}

TFolderHandle TFolderHandle::Duplicate() const {
  TFileHandle copy(::fcntl(NativeHandle(), F_DUPFD_CLOEXEC, 0));
  if (!copy.IsOpen()) throw EFileSystemError(u"Cannot open folder", FPath, SysErrorMessage(errno));
  return TFolderHandle(std::move(copy), FPath);
}

bool TFolderHandle::OwnedByCurrentUser() const {
  struct stat st;
  return ::fstat(NativeHandle(), &st) == 0 && st.st_uid == ::geteuid();
}

void TFolderHandle::GiveToFolderOwner(const TFileHandle& NewEntry) const {
  if (::geteuid() != 0) return;
  struct stat st;
  // Failing that, the entry stays the administrator's: it is whole and
  // usable, only not the user's to change.
  if (::fstat(NativeHandle(), &st) == 0 && st.st_uid != 0) (void)::fchown(NewEntry.Native(), st.st_uid, st.st_gid);
}

bool TFolderHandle::OthersMayWrite() const {
  struct stat st;
  return ::fstat(NativeHandle(), &st) != 0 || (st.st_mode & S_IWOTH) != 0;
}

TFileHandle TFolderHandle::CreateNewFile(const UnicodeString& Name, int* Error) const {
  // O_EXCL never opens an existing entry, a link included.
  TFileHandle file(::openat(NativeHandle(), StringToUtf8(Name).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.IsOpen()) {
    FailWith(Error, errno);
    return file;
  }
  GiveToFolderOwner(file);
  return file;
}

TEntryInfo TFolderHandle::Entry(const UnicodeString& Name) const {
  struct stat st;
  if (::fstatat(NativeHandle(), StringToUtf8(Name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return TEntryInfo();
  return EntryInfoOf(st);
}

TFileHandle TFolderHandle::OpenEntry(const UnicodeString& Name, int* Error) const {
  TFileHandle entry(::openat(NativeHandle(), StringToUtf8(Name).c_str(), kEntryOpen));
  if (!entry.IsOpen()) FailWith(Error, errno);
  return entry;
}

bool TFolderHandle::TryEntryAttributes(const UnicodeString& Name, uint32_t& Attr) const {
  const std::string name = StringToUtf8(Name);
  struct stat st;
  if (::fstatat(NativeHandle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    Attr = faSymLink;
    return true;
  }
  // Hidden and system sit in an extended attribute, read on the open file;
  // only plain files and folders are opened (a device could answer an
  // open). One that cannot be opened shows its mode's attributes alone.
  uint32_t attrs = 0;
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    const TFileHandle entry(::openat(NativeHandle(), name.c_str(), kEntryOpen));
    if (entry.IsOpen()) {
      struct stat opened;
      if (::fstat(entry.Native(), &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev) {
        Attr = FdGetAttr(entry.Native(), opened);
        return true;
      }
    } else if (errno == ELOOP) {
      Attr = faSymLink;  // became a link meanwhile
      return true;
    }
    if (S_ISDIR(st.st_mode)) attrs |= faDirectory;
  }
  if (!S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attrs |= faReadOnly;
  Attr = attrs;
  return true;
}

std::vector<UnicodeString> TFolderHandle::EntryNames() const {
  // The listing reads through a descriptor of its own: readdir moves the
  // position of the descriptor it is given.
  const int fd = ::openat(NativeHandle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw EFileSystemError(u"Cannot list folder", FPath, SysErrorMessage(error));
  }
  std::vector<UnicodeString> names;
  while (dirent* e = ::readdir(dir)) names.push_back(Utf8ToString(e->d_name));
  ::closedir(dir);
  return names;
}

bool TFolderHandle::Remove(const UnicodeString& Name, int* Error) const {
  if (Name.empty() || Name.find(u'/') != UnicodeString::npos) return FailWith(Error, EINVAL);
  if (::unlinkat(NativeHandle(), StringToUtf8(Name).c_str(), 0) != 0) return FailWith(Error, errno);
  return true;
}

bool TFolderHandle::Rename(const UnicodeString& From, const UnicodeString& To, int* Error) const {
  if (From.empty() || To.empty() || From.find(u'/') != UnicodeString::npos || To.find(u'/') != UnicodeString::npos)
    return FailWith(Error, EINVAL);
  if (::renameat(NativeHandle(), StringToUtf8(From).c_str(), NativeHandle(), StringToUtf8(To).c_str()) != 0)
    return FailWith(Error, errno);
  return true;
}
