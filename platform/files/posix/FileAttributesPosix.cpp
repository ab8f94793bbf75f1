// File attributes on POSIX systems: read-only in the write permission
// bits, hidden and system in the extended attribute user.DOSATTRIB, as
// files/FileAttributes.h describes.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/Exceptions.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/HiddenList.h"
#include "files/posix/FileAttributesPosix.h"

namespace {

const char kDosAttrib[] = "user.DOSATTRIB";

// The attribute bits kept in user.DOSATTRIB.
constexpr uint32_t kFileXattrBits = faHidden | faSysFile;
constexpr uint32_t kFolderXattrBits = faReadOnly | faHidden | faSysFile;

[[noreturn]] void RaiseAttrError(const char16_t* what, const UnicodeString& path, int err) {
  throw EOSError(UnicodeString(what) + u" \"" + path + u"\". " + SysErrorMessage(err));
}

// The word in a user.DOSATTRIB value of N bytes; 0 when it is not the text
// form.
uint32_t ParseDosAttrib(char* buf, ssize_t n) {
  if (n < 3) return 0;
  buf[n] = '\0';
  if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return 0;
  return static_cast<uint32_t>(std::strtoul(buf + 2, nullptr, 16));
}

// Reads the word in user.DOSATTRIB; 0 when there is none or it is not the
// text form.
uint32_t ReadDosAttrib(const std::string& path) {
  char buf[64];
  return ParseDosAttrib(buf, lgetxattr(path.c_str(), kDosAttrib, buf, sizeof buf - 1));
}

uint32_t WordOf(const struct stat& st, uint32_t dosAttrib) {
  if (S_ISLNK(st.st_mode)) return faSymLink;
  const bool folder = S_ISDIR(st.st_mode);
  uint32_t attrs = dosAttrib & (folder ? kFolderXattrBits : kFileXattrBits);
  if (folder) attrs |= faDirectory;
  else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attrs |= faReadOnly;
  return attrs;
}

// The mode that gives a file read-only as the word asks: no write bits at
// all, or, when read-only is cleared, the owner's write bit where there was
// none.
mode_t WantedMode(mode_t mode, uint32_t attrs) {
  const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
  mode &= 07777;
  if (attrs & faReadOnly) return mode & ~writeBits;
  return (mode & writeBits) ? mode : (mode | S_IWUSR);
}

// The operations that set the attributes, on a path or on a descriptor.
struct AttrWriter {
  std::function<int(mode_t)> chmod;
  std::function<int(const char*, size_t)> setDosAttrib;
  std::function<int()> removeDosAttrib;
};

void ApplyAttributes(const AttrWriter& io, const struct stat& st, uint32_t attrs, const UnicodeString& path) {
  const bool folder = S_ISDIR(st.st_mode);
  auto applyMode = [&] {
    if (folder) return;
    const mode_t wanted = WantedMode(st.st_mode, attrs);
    if (wanted != (st.st_mode & 07777) && io.chmod(wanted) != 0)
      RaiseAttrError(u"Cannot set the attributes of", path, errno);
  };
  auto applyDosAttrib = [&] {
    const uint32_t bits = attrs & (folder ? kFolderXattrBits : kFileXattrBits);
    if (bits == 0) {
      if (io.removeDosAttrib() != 0 && errno != ENODATA && errno != ENOTSUP)
        RaiseAttrError(u"Cannot set the attributes of", path, errno);
      return;
    }
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", bits);
    if (io.setDosAttrib(text, static_cast<size_t>(n)) != 0) {
      if (errno == ENOTSUP)
        throw EOSError(u"Cannot set the hidden or system attribute of \"" + path +
                       u"\": the file system does not support user extended attributes");
      RaiseAttrError(u"Cannot set the attributes of", path, errno);
    }
  };
  // Extended attributes need write permission: set them while the file is
  // still writable.
  if (attrs & faReadOnly) {
    applyDosAttrib();
    applyMode();
  } else {
    applyMode();
    applyDosAttrib();
  }
}

}  // namespace

bool TryFileGetAttr(const UnicodeString& path, uint32_t& attrs) {
  const std::string p = StringToUtf8(path);
  struct stat st;
  if (path.empty() || ::lstat(p.c_str(), &st) != 0) return false;
  attrs = WordOf(st, S_ISLNK(st.st_mode) ? 0 : ReadDosAttrib(p));
  return true;
}

uint32_t FileGetAttr(const UnicodeString& path) {
  uint32_t attrs = 0;
  if (!TryFileGetAttr(path, attrs)) RaiseAttrError(u"Cannot read the attributes of", path, path.empty() ? ENOENT : errno);
  return attrs;
}

void FileSetAttr(const UnicodeString& path, uint32_t attrs) {
  const std::string p = StringToUtf8(path);
  struct stat st;
  if (path.empty() || ::stat(p.c_str(), &st) != 0)
    RaiseAttrError(u"Cannot set the attributes of", path, path.empty() ? ENOENT : errno);
  const AttrWriter io{
      [&](mode_t mode) { return ::chmod(p.c_str(), mode); },
      [&](const char* text, size_t n) { return ::setxattr(p.c_str(), kDosAttrib, text, n, 0); },
      [&] { return ::removexattr(p.c_str(), kDosAttrib); },
  };
  ChangePathWithHiddenList(path, (attrs & faHidden) != 0, [&] { ApplyAttributes(io, st, attrs, path); });
}

uint32_t FdGetAttr(int fd, const struct stat& st) {
  char buf[64];
  return WordOf(st, ParseDosAttrib(buf, ::fgetxattr(fd, kDosAttrib, buf, sizeof buf - 1)));
}

void FdSetAttr(int fd, const struct stat& st, uint32_t attrs, const UnicodeString& path) {
  const AttrWriter io{
      [&](mode_t mode) { return ::fchmod(fd, mode); },
      [&](const char* text, size_t n) { return ::fsetxattr(fd, kDosAttrib, text, n, 0); },
      [&] { return ::fremovexattr(fd, kDosAttrib); },
  };
  ApplyAttributes(io, st, attrs, path);
}

uint32_t FileHandleGetAttr(const TFileHandle& file, const UnicodeString& path) {
  struct stat st;
  if (::fstat(file.Native(), &st) != 0)
    throw EFileSystemError(u"Cannot read the attributes of", path, SysErrorMessage(errno));
  return FdGetAttr(file.Native(), st);
}

void FileHandleSetAttr(const TFileHandle& file, uint32_t attrs, const UnicodeString& path) {
  struct stat st;
  if (::fstat(file.Native(), &st) != 0)
    throw EFileSystemError(u"Cannot set the attributes of", path, SysErrorMessage(errno));
  FdSetAttr(file.Native(), st, attrs, path);
}
