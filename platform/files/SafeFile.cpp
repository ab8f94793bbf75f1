#include "files/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/Exceptions.h"

TSafeFileWriter::TSafeFileWriter(const UnicodeString& fileName, TSync sync) : FFileName(fileName), FSync(sync) {
  const std::string target = StringToUtf8(fileName);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmpl = folder + "." + base + ".XXXXXX";
  FFd = ::mkstemp(tmpl.data());
  if (FFd < 0) {
    const int err = errno;
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + SysErrorMessage(err));
  }
  // mkstemp makes the file private; give it the mode a new file gets.
  static const mode_t mask = [] {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  ::fchmod(FFd, 0666 & ~mask);
  FTempName = tmpl;
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
  FTempName.clear();
}

void TSafeFileWriter::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(FFd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw EWriteError(u"Stream write error. " + SysErrorMessage(err));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void TSafeFileWriter::Commit() {
  if ((FSync == Sync && ::fsync(FFd) != 0) || ::close(FFd) != 0) {
    const int err = errno;
    FFd = -1;
    throw EWriteError(u"Stream write error. " + SysErrorMessage(err));
  }
  FFd = -1;
  if (::rename(FTempName.c_str(), StringToUtf8(FFileName).c_str()) != 0) {
    const int err = errno;
    throw EFCreateError(u"Cannot create file \"" + FFileName + u"\". " + SysErrorMessage(err));
  }
  FTempName.clear();
}
