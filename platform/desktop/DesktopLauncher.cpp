#include "desktop/DesktopLauncher.h"

#include <string>

#include "core/Exceptions.h"
#include "files/SafeFile.h"

namespace {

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
  text += "Exec=" + EscapeValue(StringToUtf8(DesktopExecQuote(target))) + "\n";
  text += "Path=" + EscapeValue(StringToUtf8(workingFolder)) + "\n";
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
