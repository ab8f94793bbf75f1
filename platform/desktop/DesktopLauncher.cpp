#include "desktop/DesktopLauncher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/Exceptions.h"
#include "desktop/ProgramSearch.h"
#include "files/DirectoryListing.h"
#include "files/SafeFile.h"

namespace {

// True when the name ends in ".exe", in any case.
bool HasExeExtension(const UnicodeString& target) {
  const UnicodeString name = ExtractFileName(target);
  if (name.size() < 4) return false;
  const UnicodeString ext = name.substr(name.size() - 4);
  return ext[0] == u'.' && (ext[1] | 0x20) == u'e' && (ext[2] | 0x20) == u'x' && (ext[3] | 0x20) == u'e';
}

// True when the plain file at Path begins with "MZ", the mark of a
// Windows program. Opened so that it cannot block, and read only when it
// is still a plain file once open.
bool BeginsWithMZ(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  char start[2] = {};
  struct stat st;
  const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, start, 2, 0) == 2;
  ::close(fd);
  return read && start[0] == 'M' && start[1] == 'Z';
}

// The Exec value and the icon name of a launcher for the target.
struct TLaunchLine {
  UnicodeString exec;
  const char* icon;
};

TLaunchLine LaunchLineOf(const UnicodeString& target) {
  switch (LaunchKindOf(target)) {
    case lkWindowsProgram:
      return {UnicodeString(WineProgram) + u" " + DesktopExecQuote(target), "application-x-ms-dos-executable"};
    case lkProgram: return {DesktopExecQuote(target), "application-x-executable"};
    case lkDocument: break;
  }
  return {u"xdg-open " + DesktopExecQuote(target), "x-office-document"};
}

// A value of the launcher format: backslash and line breaks escaped.
std::string EscapeValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

TLaunchKind LaunchKindOf(const UnicodeString& target) {
  if (HasExeExtension(target)) return lkWindowsProgram;
  // Only a plain file is opened: a device or a FIFO could answer an open.
  const std::string path = StringToUtf8(target);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return lkDocument;
  if (BeginsWithMZ(path)) return lkWindowsProgram;
  return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 ? lkProgram : lkDocument;
}

bool IsWineOnPath() { return !FindProgramOnPath(WineProgram).empty(); }

UnicodeString DesktopExecQuote(const UnicodeString& target) {
  // Inside a quoted argument, ", `, $ and \ take a backslash; a percent sign
  // is doubled because the format uses it for field codes.
  UnicodeString out = u"\"";
  for (char16_t c : target) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out.push_back(u'\\');
    if (c == u'%') out.push_back(u'%');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

bool SaveDesktopLauncher(const TFolderHandle& folder, const UnicodeString& fileName, const UnicodeString& name,
                         const UnicodeString& target, const UnicodeString& workingFolder) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + EscapeValue(StringToUtf8(name)) + "\n";
  const TLaunchLine launch = LaunchLineOf(target);
  text += "Exec=" + EscapeValue(StringToUtf8(launch.exec)) + "\n";
  text += "Path=" + EscapeValue(StringToUtf8(workingFolder)) + "\n";
  text += std::string("Icon=") + launch.icon + "\n";
  try {
    TSafeFileWriter writer(folder, fileName);
    writer.Write(text.data(), text.size());
    writer.SetExecutable();
    writer.Commit();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool SaveDesktopLauncher(const UnicodeString& linkPath, const UnicodeString& name, const UnicodeString& target,
                         const UnicodeString& workingFolder) {
  try {
    return SaveDesktopLauncher(TFolderHandle::Open(ExtractFilePath(linkPath).empty() ? UnicodeString(u".")
                                                                                      : ExtractFilePath(linkPath)),
                               ExtractFileName(linkPath), name, target, workingFolder);
  } catch (const Exception&) {
    return false;
  }
}
