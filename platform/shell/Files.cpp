#include "shell/Files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/Paths.h"

namespace fs = std::filesystem;

namespace {

bool Fail(int* error, int code) {
  if (error != nullptr) *error = code;
  return false;
}

bool Fail(int* error, const std::error_code& ec) { return Fail(error, ec ? ec.value() : EIO); }

}  // namespace

bool IsExistingFile(std::u16string_view path) {
  std::error_code ec;
  return !path.empty() && fs::exists(ToFsPath(path), ec) && !fs::is_directory(ToFsPath(path), ec);
}

bool ForceDirectories(std::u16string_view dir, int* error) {
  if (dir.empty()) return Fail(error, ENOENT);
  const fs::path p = ToFsPath(ExcludeTrailingPathDelimiter(UnicodeString(dir)));
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return Fail(error, ec);
  if (!fs::is_directory(p, ec)) return Fail(error, ENOTDIR);
  return true;
}

bool CopyFileOverwriting(std::u16string_view from, std::u16string_view to, int* error) {
  std::error_code ec;
  if (!fs::copy_file(ToFsPath(from), ToFsPath(to), fs::copy_options::overwrite_existing, ec) || ec)
    return Fail(error, ec);
  return true;
}

bool MoveFileReplacing(std::u16string_view from, std::u16string_view to, int* error) {
  if (std::rename(StringToUtf8(from).c_str(), StringToUtf8(to).c_str()) != 0) return Fail(error, errno);
  return true;
}

bool RemoveFile(std::u16string_view path, int* error) {
  if (::unlink(StringToUtf8(path).c_str()) != 0) return Fail(error, errno);
  return true;
}
