// Finding programs on POSIX systems: PATH is a list of folders separated
// by ":", and a program is a plain file with execute permission.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "desktop/ProgramSearch.h"

namespace {

// The folders that a search uses when PATH is not set.
std::string DefaultPath() {
  const size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

bool IsRunnable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsRunnableFile(const UnicodeString& Path) { return IsRunnable(StringToUtf8(Path)); }

UnicodeString FindProgramOnPath(const UnicodeString& Name) {
  const std::string name = StringToUtf8(Name);
  if (name.empty() || name.find('/') != std::string::npos) return UnicodeString();
  const char* variable = std::getenv("PATH");
  const std::string folders = variable != nullptr ? std::string(variable) : DefaultPath();
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
      if (IsRunnable(candidate)) return Utf8ToString(candidate);
    }
    start = end + 1;
  }
  return UnicodeString();
}
