#include "files/SafeFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/Exceptions.h"
#include "files/HiddenList.h"
#include "files/FileAttributes.h"
#include "files/FileAttributesFd.h"

namespace {

// Six random characters for a temporary name, as mkstemp makes them.
std::string RandomSuffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the random source the names are still unique enough: a
    // collision only means another try.
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix.push_back(kChars[b % (sizeof kChars - 1)]);
  return suffix;
}

[[noreturn]] void RaiseCreateError(const UnicodeString& fileName, const UnicodeString& reason) {
  throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + reason);
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const UnicodeString& fileName, TSync sync) : FFileName(fileName), FSync(sync) {
  const size_t slash = fileName.rfind(PathDelim);
  const UnicodeString folder = slash == UnicodeString::npos ? UnicodeString(u".") : fileName.substr(0, slash + 1);
  try {
    FFolder = TFolderHandle::Open(folder);
  } catch (const EFileSystemError& e) {
    RaiseCreateError(fileName, e.Reason());
  }
  Create(slash == UnicodeString::npos ? fileName : fileName.substr(slash + 1));
}

TSafeFileWriter::TSafeFileWriter(const TFolderHandle& folder, const UnicodeString& name, TSync sync)
    : FFileName(folder.PathOf(name)), FSync(sync) {
  try {
    FFolder = folder.Duplicate();
  } catch (const EFileSystemError& e) {
    RaiseCreateError(FFileName, e.Reason());
  }
  Create(name);
}

void TSafeFileWriter::Create(const UnicodeString& name) {
  if (name.empty() || name.find(u'/') != UnicodeString::npos || name.find(u'\0') != UnicodeString::npos)
    RaiseCreateError(FFileName, u"The name is not a name of one file.");
  FName = StringToUtf8(name);
  // O_EXCL never opens an existing entry, a link included; a taken name only
  // means another try.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = "." + FName + "." + RandomSuffix();
    FFd = ::openat(FFolder.NativeHandle(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (FFd >= 0) {
      FTempName = std::move(temp);
      FFolder.GiveToFolderOwner(FFd);
      return;
    }
    if (errno != EEXIST) break;
  }
  RaiseCreateError(FFileName, SysErrorMessage(errno));
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempName.empty()) ::unlinkat(FFolder.NativeHandle(), FTempName.c_str(), 0);
  FTempName.clear();
}

void TSafeFileWriter::Write(const void* data, size_t size) {
  if (FFd < 0) throw EWriteError(u"Stream write error. The file \"" + FFileName + u"\" is closed.");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(FFd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      FBroken = true;
      throw EWriteError(u"Stream write error. " + SysErrorMessage(err));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void TSafeFileWriter::CopyFrom(const UnicodeString& source) {
  const int in = ::open(StringToUtf8(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw EFOpenError(u"Cannot open file \"" + source + u"\". " + SysErrorMessage(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  struct stat st;
  if (::fstat(in, &st) != 0) throw EFOpenError(u"Cannot open file \"" + source + u"\". " + SysErrorMessage(errno));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(u"Cannot read file \"" + source + u"\". " + SysErrorMessage(errno));
    }
    if (n == 0) break;
    Write(buffer, static_cast<size_t>(n));
  }
  if (::fchmod(FFd, st.st_mode & 0777) != 0)
    throw EWriteError(u"Cannot set the permissions of \"" + FFileName + u"\". " + SysErrorMessage(errno));
}

void TSafeFileWriter::SetAttributes(uint32_t attrs) {
  struct stat st;
  if (FFd < 0 || ::fstat(FFd, &st) != 0)
    throw EOSError(u"Cannot set the attributes of \"" + FFileName + u"\". " + SysErrorMessage(FFd < 0 ? EBADF : errno));
  FdSetAttr(FFd, st, attrs, FFileName);
  FHidden = (attrs & faHidden) != 0;
}

void TSafeFileWriter::SetExecutable() {
  struct stat st;
  if (FFd < 0 || ::fstat(FFd, &st) != 0 ||
      ::fchmod(FFd, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0)
    throw EWriteError(u"Cannot set the permissions of \"" + FFileName + u"\". " +
                      SysErrorMessage(FFd < 0 ? EBADF : errno));
}

void TSafeFileWriter::Finish() {
  if (FFd < 0) return;
  const int fd = FFd;
  FFd = -1;
  if ((FSync == Sync && ::fsync(fd) != 0) || ::close(fd) != 0) {
    const int err = errno;
    FBroken = true;
    throw EWriteError(u"Stream write error. " + SysErrorMessage(err));
  }
}

bool TSafeFileWriter::TryCommit(int* error) {
  Finish();
  // A file whose bytes did not all arrive never takes the name.
  if (FBroken) throw EWriteError(u"Stream write error. The file \"" + FFileName + u"\" is incomplete.");
  if (FTempName.empty()) return true;
  int renameError = 0;
  const bool renamed = ChangeWithHiddenList(FFolder, Utf8ToString(FName), FHidden, [&] {
    if (::renameat(FFolder.NativeHandle(), FTempName.c_str(), FFolder.NativeHandle(), FName.c_str()) != 0) {
      renameError = errno;
      return false;
    }
    FTempName.clear();
    return true;
  });
  if (!renamed && error != nullptr) *error = renameError;
  return renamed;
}

void TSafeFileWriter::Commit() {
  int error = 0;
  if (!TryCommit(&error)) RaiseCreateError(FFileName, SysErrorMessage(error));
}
