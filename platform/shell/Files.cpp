// The file operations that the C++ library serves on every system; the
// renaming and deleting, whose rules differ, are the back end's
// (shell/posix/FilesPosix.cpp).
#include "shell/Files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/FailWith.h"
#include "shell/Paths.h"

namespace fs = std::filesystem;

namespace {

// A failure of the C++ library, with the system's reason it carries.
bool FailWithErrorCode(int* error, const std::error_code& ec) { return FailWith(error, ec ? ec.value() : EIO); }

}  // namespace

bool ForceDirectories(std::u16string_view dir, int* error) {
  if (dir.empty()) return FailWith(error, ENOENT);
  const fs::path p = ToFsPath(ExcludeTrailingPathDelimiter(UnicodeString(dir)));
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
