// The folder handle on POSIX systems: an open descriptor of the folder, and
// the *at calls with O_NOFOLLOW / AT_SYMLINK_NOFOLLOW for every entry.
#include "files/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/HiddenList.h"
#include "files/FileAttributes.h"
#include "files/FileAttributesFd.h"

const char16_t* const SLinkNotFollowed = u"A symbolic link stands there; it is not followed.";

namespace {

// Flags of every open of an entry: never through a link, never blocking on
// a FIFO that someone put in place of a file.
constexpr int kEntryOpen = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The reason for an errno value of a no-follow open: ELOOP means the entry
// is a link.
UnicodeString ReasonOf(int error) { return error == ELOOP ? UnicodeString(SLinkNotFollowed) : SysErrorMessage(error); }

bool Fail(int* error, int code) {
  if (error != nullptr) *error = code;
  return false;
}

// Closes a descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// A name of one entry: not empty, not "." or "..", without a separator. The
// callers check names that come from outside before they get here; this
// keeps a wrong call from reaching another folder.
void CheckEntryName(const UnicodeString& folder, const UnicodeString& name) {
  if (name.empty() || name == u"." || name == u".." || name.find(u'/') != UnicodeString::npos ||
      name.find(u'\0') != UnicodeString::npos)
    throw EFileSystemError(u"Cannot open", folder + u"/" + name, u"The name is not a name of one entry.");
}

}  // namespace

TFolderHandle::~TFolderHandle() {
  if (FFd >= 0) ::close(FFd);
}

TFolderHandle::TFolderHandle(TFolderHandle&& other) noexcept : FFd(other.FFd), FPath(std::move(other.FPath)) {
  other.FFd = -1;
}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept {
  if (this != &other) {
    if (FFd >= 0) ::close(FFd);
    FFd = other.FFd;
    FPath = std::move(other.FPath);
    other.FFd = -1;
  }
  return *this;
}

TFolderHandle TFolderHandle::Open(const UnicodeString& Path) {
  const int fd = Path.empty() ? -1 : ::open(StringToUtf8(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EFileSystemError(u"Cannot open folder", Path, SysErrorMessage(Path.empty() ? ENOENT : errno));
  return TFolderHandle(fd, ExcludeTrailingPathDelimiter(Path));
}

UnicodeString TFolderHandle::PathOf(const UnicodeString& Name) const {
  return IncludeTrailingPathDelimiter(FPath) + Name;
}

TFolderHandle TFolderHandle::OpenFolder(const UnicodeString& Name, bool Create) const {
  CheckEntryName(FPath, Name);
  const std::string name = StringToUtf8(Name);
  bool made = false;
  if (Create) {
    made = ::mkdirat(FFd, name.c_str(), 0777) == 0;
    if (!made && errno != EEXIST)
      throw EFileSystemError(u"Cannot create folder", PathOf(Name), SysErrorMessage(errno));
  }
  const int fd = ::openat(FFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (made && fd >= 0) GiveToFolderOwner(fd);
  if (fd < 0) {
    int error = errno;
    // A link to a folder fails with ENOTDIR on some systems: say what it is.
    struct stat st;
    if (error == ENOTDIR && ::fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      error = ELOOP;
    throw EFileSystemError(u"Cannot open folder", PathOf(Name), ReasonOf(error));
  }
  return TFolderHandle(fd, PathOf(Name));
}

TFolderHandle TFolderHandle::OpenFolders(const std::vector<UnicodeString>& Names, bool Create) const {
  TFolderHandle folder = Duplicate();
  for (const UnicodeString& name : Names) folder = folder.OpenFolder(name, Create);
  return folder;
}

TFolderHandle TFolderHandle::Duplicate() const {
  const int fd = ::fcntl(FFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw EFileSystemError(u"Cannot open folder", FPath, SysErrorMessage(errno));
  return TFolderHandle(fd, FPath);
}

bool TFolderHandle::OwnedByCurrentUser() const {
  struct stat st;
  return ::fstat(FFd, &st) == 0 && st.st_uid == ::geteuid();
}

void TFolderHandle::GiveToFolderOwner(int NewFd) const {
  if (::geteuid() != 0) return;
  struct stat st;
  // Failing that, the entry stays the administrator's: it is whole and
  // usable, only not the user's to change.
  if (::fstat(FFd, &st) == 0 && st.st_uid != 0) (void)::fchown(NewFd, st.st_uid, st.st_gid);
}

bool TFolderHandle::OthersMayWrite() const {
  struct stat st;
  return ::fstat(FFd, &st) != 0 || (st.st_mode & S_IWOTH) != 0;
}

TEntryInfo TFolderHandle::Entry(const UnicodeString& Name) const {
  TEntryInfo info;
  struct stat st;
  if (::fstatat(FFd, StringToUtf8(Name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return info;
  info.LinkCount = st.st_nlink;
  if (S_ISREG(st.st_mode)) info.Kind = TEntryInfo::ekFile;
  else if (S_ISDIR(st.st_mode)) info.Kind = TEntryInfo::ekFolder;
  else if (S_ISLNK(st.st_mode)) info.Kind = TEntryInfo::ekLink;
  else info.Kind = TEntryInfo::ekOther;
  return info;
}

uint32_t TFolderHandle::Attributes() const {
  struct stat st;
  if (::fstat(FFd, &st) != 0) throw EFileSystemError(u"Cannot read the attributes of", FPath, SysErrorMessage(errno));
  return FdGetAttr(FFd, st);
}

bool TFolderHandle::TryEntryAttributes(const UnicodeString& Name, uint32_t& Attr) const {
  const std::string name = StringToUtf8(Name);
  struct stat st;
  if (::fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    Attr = faSymLink;
    return true;
  }
  // Hidden and system sit in an extended attribute, read on the open file;
  // only plain files and folders are opened (a device could answer an
  // open). One that cannot be opened shows its mode's attributes alone.
  uint32_t attrs = 0;
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    const int fd = ::openat(FFd, name.c_str(), kEntryOpen);
    if (fd >= 0) {
      FdCloser closer{fd};
      struct stat opened;
      if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev) {
        Attr = FdGetAttr(fd, opened);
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

void TFolderHandle::SetAttributes(uint32_t Attr) const {
  struct stat st;
  if (::fstat(FFd, &st) != 0) throw EFileSystemError(u"Cannot set the attributes of", FPath, SysErrorMessage(errno));
  FdSetAttr(FFd, st, Attr, FPath);
}

void TFolderHandle::SetEntryAttributes(const UnicodeString& Name, uint32_t Attr) const {
  CheckEntryName(FPath, Name);
  const int fd = ::openat(FFd, StringToUtf8(Name).c_str(), kEntryOpen);
  if (fd < 0) throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name), ReasonOf(errno));
  FdCloser closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0)
    throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name), SysErrorMessage(errno));
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name), u"It is no plain file or folder.");
  if (S_ISREG(st.st_mode) && st.st_nlink > 1)
    throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name),
                           u"The file has other names (hard links); its attributes are not its own alone.");
  ChangeWithHiddenList(*this, Name, (Attr & faHidden) != 0, [&] {
    FdSetAttr(fd, st, Attr, PathOf(Name));
    return true;
  });
}

std::vector<TSearchEntry> TFolderHandle::List(const UnicodeString& Mask) const {
  std::vector<TSearchEntry> entries;
  // The listing reads through a descriptor of its own: readdir moves the
  // position of the descriptor it is given.
  const int fd = ::openat(FFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw EFileSystemError(u"Cannot list folder", FPath, SysErrorMessage(error));
  }
  while (dirent* e = ::readdir(dir)) {
    UnicodeString name = Utf8ToString(e->d_name);
    if (name == u"." || name == u".." || !MatchesMask(name, Mask)) continue;
    TSearchEntry entry;
    entry.Name = name;
    if (!TryEntryAttributes(name, entry.Attr)) continue;  // vanished meanwhile
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
  return entries;
}

bool TFolderHandle::Remove(const UnicodeString& Name, int* Error) const {
  if (Name.empty() || Name.find(u'/') != UnicodeString::npos) return Fail(Error, EINVAL);
  if (::unlinkat(FFd, StringToUtf8(Name).c_str(), 0) != 0) return Fail(Error, errno);
  return true;
}

bool TFolderHandle::Rename(const UnicodeString& From, const UnicodeString& To, int* Error) const {
  if (From.empty() || To.empty() || From.find(u'/') != UnicodeString::npos || To.find(u'/') != UnicodeString::npos)
    return Fail(Error, EINVAL);
  if (::renameat(FFd, StringToUtf8(From).c_str(), FFd, StringToUtf8(To).c_str()) != 0) return Fail(Error, errno);
  return true;
}

bool TFolderHandle::ReadFile(const UnicodeString& Name, std::string& Content, size_t MaxSize) const {
  Content.clear();
  const int fd = ::openat(FFd, StringToUtf8(Name).c_str(), kEntryOpen);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return false;
    throw EFileSystemError(u"Cannot open file", PathOf(Name), SysErrorMessage(errno));
  }
  FdCloser closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EFileSystemError(u"Cannot open file", PathOf(Name), SysErrorMessage(errno));
  if (!S_ISREG(st.st_mode)) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFileSystemError(u"Cannot read file", PathOf(Name), SysErrorMessage(errno));
    }
    if (n == 0) break;
    if (Content.size() + static_cast<size_t>(n) > MaxSize)
      throw EFileSystemError(u"Cannot read file", PathOf(Name), u"The file is larger than such a file can be.");
    Content.append(buffer, static_cast<size_t>(n));
  }
  return true;
}
