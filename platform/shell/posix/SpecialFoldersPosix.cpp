// The special folders on Linux: the XDG base and user directories.
#include <cstdlib>
#include <string>

#include "files/FileHandle.h"
#include "shell/SpecialFolders.h"
#include "shell/SpecialFoldersPort.h"

namespace {

// An environment variable that holds an absolute path; the XDG rules say a
// relative one is to be ignored.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::string();
  return value;
}

std::string HomeFolder() { return AbsoluteFromEnvironment("HOME"); }

std::string LocalAppDataFolder() {
  std::string dir = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (!dir.empty()) return dir;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/share";
}

// Reads XDG_DESKTOP_DIR from user-dirs.dirs, a shell-style file of lines
// XDG_xxx_DIR="$HOME/yyy" or XDG_xxx_DIR="/yyy".
std::string DesktopFromUserDirs(const std::string& home) {
  std::string configHome = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = home + "/.config";
  std::string content;
  const TFileHandle file =
      TFileHandle::Open(Utf8ToString(configHome + "/user-dirs.dirs"), TFileAccess::Read, TFileOpening::Existing);
  if (file.IsOpen() && !file.ReadToEnd(content)) content.clear();
  const std::string key = "XDG_DESKTOP_DIR=";
  std::string found;
  for (size_t next = 0; next < content.size();) {
    size_t end = content.find('\n', next);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(next, end - next);
    next = end + 1;
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    found = value;  // the last assignment wins, as in the shell
  }
  return found;
}

// The environment's XDG_DESKTOP_DIR comes first, so that a script or a
// test can direct the desktop without a user-dirs.dirs of its own.
std::string DesktopFolder() {
  std::string fromEnvironment = AbsoluteFromEnvironment("XDG_DESKTOP_DIR");
  if (!fromEnvironment.empty()) return fromEnvironment;
  const std::string home = HomeFolder();
  if (home.empty()) return std::string();
  std::string dir = DesktopFromUserDirs(home);
  return dir.empty() ? home + "/Desktop" : dir;
}

}  // namespace

UnicodeString SpecialFolderLocation(int folder) {
  switch (folder) {
    case CSIDL_LOCAL_APPDATA: return Utf8ToString(LocalAppDataFolder());
    case CSIDL_DESKTOPDIRECTORY: return Utf8ToString(DesktopFolder());
    default: return UnicodeString();
  }
}
