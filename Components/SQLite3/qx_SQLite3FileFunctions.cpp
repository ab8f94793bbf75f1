// File SQL functions: FileAsText, FileAsBlob and ExportToFile. Each reads or
// writes one whole file and closes it before it returns, on success and on
// failure alike.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/Exceptions.h"
#include "core/SysConst.h"
#include "qx_SQLite3FunctionsInternal.h"
#include "text/CodePage.h"

namespace qx_functions {

namespace {

// The name as the user would look for the file: relative names resolved
// against the current folder, "." and ".." folded away.
UnicodeString FullPath(const UnicodeString& name) {
  if (name.empty()) return name;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(StringToUtf8(name)), ec);
  if (ec) return name;
  return Utf8ToString(p.lexically_normal().string());
}

// "Cannot open file "%s". %s" and its kin, with the full path and the
// system's reason.
UnicodeString FileErrorMessage(std::u16string_view pattern, const UnicodeString& name, int errnum) {
  const UnicodeString args[] = {FullPath(name), SysErrorMessage(errnum)};
  UnicodeString out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' && next < 2) {
      out += args[next++];
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

// A file descriptor that is closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the system accepted it (a delayed write
  // error can surface here).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads a whole existing file. On Linux a plain read-only open; nothing
// keeps other processes from writing meanwhile.
std::string ReadWholeFile(const UnicodeString& name) {
  FileDescriptor file(::open(StringToUtf8(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw EFOpenError(FileErrorMessage(SFOpenErrorEx, name, errno));
  struct stat st {};
  if (::fstat(file.get(), &st) == 0 && S_ISDIR(st.st_mode))
    throw EFOpenError(FileErrorMessage(SFOpenErrorEx, name, EISDIR));
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(SReadError);
    }
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

// Creates the file, or empties an existing one, and writes the bytes.
void WriteWholeFile(const UnicodeString& name, const void* data, size_t size) {
  FileDescriptor file(::open(StringToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) throw EFCreateError(FileErrorMessage(SFCreateErrorEx, name, errno));
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(file.get(), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EWriteError(SWriteError);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  if (!file.Close()) throw EWriteError(SWriteError);
}

// The file-name argument of FileAsText and FileAsBlob: TEXT goes on, NULL
// answers NULL, anything else is a wrong argument. False when the call has
// been answered.
bool FileNameArgument(sqlite3_context* ctx, sqlite3_value* arg, const char16_t* wrongArgument,
                      UnicodeString& name) {
  const int type = sqlite3_value_type(arg);
  if (type == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return false;
  }
  if (type != SQLITE_TEXT) {
    ResultError(ctx, wrongArgument);
    return false;
  }
  name = ValueText16(arg);
  return true;
}

}  // namespace

void FileAsText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    UnicodeString name;
    if (!FileNameArgument(ctx, argv[0], u"Wrong argument for FileAsText function", name)) return;
    RawUTF8 text = StringToUtf8(AnsiDecode(ReadWholeFile(name)));
    if (text.empty()) return sqlite3_result_null(ctx);
    // The exact length keeps zero bytes of the file in the text.
    sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void FileAsBlob(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    UnicodeString name;
    if (!FileNameArgument(ctx, argv[0], u"Wrong argument for FileAsBlob function", name)) return;
    std::string data = ReadWholeFile(name);
    if (data.empty()) return sqlite3_result_null(ctx);
    sqlite3_result_blob64(ctx, data.data(), data.size(), SQLITE_TRANSIENT);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void ExportToFile(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int type = sqlite3_value_type(argv[0]);
    // The name is not tested: NULL reads as an empty name, which cannot be
    // created.
    const UnicodeString name = ValueText16(argv[1]);
    switch (type) {
      case SQLITE_NULL:
        return sqlite3_result_int64(ctx, 0);
      case SQLITE_TEXT: {
        RawByteString bytes = AnsiEncode(ValueText16(argv[0]));
        WriteWholeFile(name, bytes.data(), bytes.size());
        break;
      }
      case SQLITE_BLOB: {
        const void* data = sqlite3_value_blob(argv[0]);
        WriteWholeFile(name, data, static_cast<size_t>(sqlite3_value_bytes(argv[0])));
        break;
      }
      default:
        return ResultError(ctx, u"Wrong argument for ExportToFile function");
    }
    sqlite3_result_int64(ctx, 1);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

}  // namespace qx_functions
