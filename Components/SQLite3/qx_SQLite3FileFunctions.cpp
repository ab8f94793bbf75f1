// File SQL functions: FileAsText, FileAsBlob and ExportToFile. Each reads or
// writes one whole file and closes it before it returns, on success and on
// failure alike.
#include <cerrno>
#include <filesystem>
#include <string>

#include "core/Exceptions.h"
#include "core/SysConst.h"
#include "files/FileHandle.h"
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
  return FileErrorText(pattern, FullPath(name), errnum);
}

// Reads a whole existing file. A plain read-only open: nothing keeps other
// processes from writing meanwhile.
std::string ReadWholeFile(const UnicodeString& name) {
  std::string data;
  TWholeFileFailure failure;
  if (!::ReadWholeFile(name, data, failure)) {
    if (failure.AtOpening) throw EFOpenError(FileErrorMessage(SFOpenErrorEx, name, failure.Error));
    throw EReadError(SReadError);
  }
  return data;
}

// Creates the file, or empties an existing one, and writes the bytes.
void WriteWholeFile(const UnicodeString& name, const void* data, size_t size) {
  int error = 0;
  TFileHandle file = TFileHandle::Open(name, TFileAccess::Write, TFileOpening::CreateOrTruncate, &error);
  if (!file.IsOpen()) throw EFCreateError(FileErrorMessage(SFCreateErrorEx, name, error));
  // A delayed write error can surface when the file is closed.
  if (!file.WriteAll(data, size) || !file.Close()) throw EWriteError(SWriteError);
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
