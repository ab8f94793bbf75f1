#include "desktop/DesktopLauncher.h"

#include <string>

#include "core/Exceptions.h"
#include "desktop/ProgramSearch.h"
#include "files/DirectoryListing.h"
#include "files/FileHandle.h"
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
bool BeginsWithMZ(const UnicodeString& path) {
  const TFileHandle file = TFileHandle::OpenToProbe(path);
  if (!file.IsOpen()) return false;
  char start[2] = {};
  TEntryInfo info;
  const bool read = file.Info(info) && info.Kind == TEntryInfo::ekFile && file.Read(start, 2) == 2;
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
  const TEntryInfo info = PathInfo(target);
  if (info.Kind != TEntryInfo::ekFile) return lkDocument;
  if (BeginsWithMZ(target)) return lkWindowsProgram;
  return info.Executable ? lkProgram : lkDocument;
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
