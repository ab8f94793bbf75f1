// Folders and files on POSIX systems: the C++ library makes the folders and
// copies (its error codes are errno values here), and rename(2) replaces
// the target at once.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/FailWith.h"
#include "shell/Files.h"
#include "shell/FilesPort.h"
#include "shell/Paths.h"

namespace fs = std::filesystem;

namespace {

// A failure of the C++ library, with the system's reason it carries.
bool FailWithErrorCode(int* error, const std::error_code& ec) { return FailWith(error, ec ? ec.value() : EIO); }

}  // namespace

bool MakeFolderChain(const UnicodeString& dir, int* error) {
  const fs::path p = ToFsPath(dir);
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return FailWithErrorCode(error, ec);
  if (!fs::is_directory(p, ec)) return FailWith(error, ENOTDIR);
  return true;
}

bool CopyFileOverwriting(std::u16string_view from, std::u16string_view to, int* error) {
  std::error_code ec;
  if (!fs::copy_file(ToFsPath(from), ToFsPath(to), fs::copy_options::overwrite_existing, ec) || ec)
    return FailWithErrorCode(error, ec);
  return true;
}

bool MoveFileReplacing(std::u16string_view from, std::u16string_view to, int* error) {
  if (std::rename(StringToUtf8(from).c_str(), StringToUtf8(to).c_str()) != 0) return FailWith(error, errno);
  return true;
}
