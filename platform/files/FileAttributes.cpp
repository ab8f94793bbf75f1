/*
 * Translates the attribute word to and from a file's permission bits and an extended attribute.
 * Reading uses lstat and lgetxattr, so a link is reported as a link, while FileSetAttr uses stat
 * and changes what the link leads to. Both directions filter the stored word through the same two
 * masks, so a read-only bit stored on a plain file is ignored in favour of its mode.
 */
#include "files/FileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Exceptions.h"

namespace {

const char kDosAttrib[] = "user.DOSATTRIB";

// The attribute bits kept in user.DOSATTRIB.
constexpr uint32_t kFileXattrBits = faHidden | faSysFile;
constexpr uint32_t kFolderXattrBits = faReadOnly | faHidden | faSysFile;

[[noreturn]] void RaiseAttrError(const char16_t* what, const UnicodeString& path, int err) {
  throw EOSError(UnicodeString(what) + u" \"" + path + u"\". " + SysErrorMessage(err));
}

// Reads the word in user.DOSATTRIB; 0 when there is none or it is not the
// text form.
uint32_t ReadDosAttrib(const std::string& path) {
  // One byte stays free for the terminator that strtoul needs. A value too long for the buffer
  // makes lgetxattr fail and so counts as none.
  char buf[64];
  ssize_t n = lgetxattr(path.c_str(), kDosAttrib, buf, sizeof buf - 1);
  if (n <= 0) return 0;
  buf[n] = '\0';
  if (n < 3 || buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return 0;
  return static_cast<uint32_t>(std::strtoul(buf + 2, nullptr, 16));
}

}  // namespace

bool TryFileGetAttr(const UnicodeString& path, uint32_t& attrs) {
  const std::string p = StringToUtf8(path);
  struct stat st;
  if (path.empty() || ::lstat(p.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    attrs = faSymLink;
    return true;
  }
  const bool folder = S_ISDIR(st.st_mode);
  attrs = ReadDosAttrib(p) & (folder ? kFolderXattrBits : kFileXattrBits);
  if (folder) attrs |= faDirectory;
  else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attrs |= faReadOnly;
  return true;
}

uint32_t FileGetAttr(const UnicodeString& path) {
  uint32_t attrs = 0;
  // An empty path is refused before lstat runs, so errno holds no reason for it and ENOENT is
  // given instead.
  if (!TryFileGetAttr(path, attrs)) RaiseAttrError(u"Cannot read the attributes of", path, path.empty() ? ENOENT : errno);
  return attrs;
}

void FileSetAttr(const UnicodeString& path, uint32_t attrs) {
  const std::string p = StringToUtf8(path);
  struct stat st;
  if (path.empty() || ::stat(p.c_str(), &st) != 0)
    RaiseAttrError(u"Cannot set the attributes of", path, path.empty() ? ENOENT : errno);
  const bool folder = S_ISDIR(st.st_mode);

  auto applyMode = [&] {
    if (folder) return;
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = st.st_mode & 07777;
    // Read-only turns 0644 into 0444. Clearing it turns 0444 into 0644, but leaves 0464 alone,
    // because one write bit of anyone already means not read-only.
    const mode_t wanted = (attrs & faReadOnly) ? (mode & ~writeBits) : ((mode & writeBits) ? mode : (mode | S_IWUSR));
    if (wanted != mode && ::chmod(p.c_str(), wanted) != 0) RaiseAttrError(u"Cannot set the attributes of", path, errno);
  };
  auto applyDosAttrib = [&] {
    const uint32_t bits = attrs & (folder ? kFolderXattrBits : kFileXattrBits);
    if (bits == 0) {
      // ENODATA and ENOTSUP both mean that no attribute is stored, which is the state wanted here.
      if (::removexattr(p.c_str(), kDosAttrib) != 0 && errno != ENODATA && errno != ENOTSUP)
        RaiseAttrError(u"Cannot set the attributes of", path, errno);
      return;
    }
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", bits);
    if (::setxattr(p.c_str(), kDosAttrib, text, static_cast<size_t>(n), 0) != 0) {
      if (errno == ENOTSUP)
        throw EOSError(u"Cannot set the hidden or system attribute of \"" + path +
                       u"\": the file system does not support user extended attributes");
      RaiseAttrError(u"Cannot set the attributes of", path, errno);
    }
  };
  // Extended attributes need write permission: set them while the file is
  // still writable.
  if (attrs & faReadOnly) {
    // If this raises, the mode is still as it was.
    applyDosAttrib();
    applyMode();
  } else {
    applyMode();
    applyDosAttrib();
  }
}
