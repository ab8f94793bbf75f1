// The command line's rules, shared by the back ends; the system's own
// record of the process is the back end's (shell/CommandLinePort.h).
#include "shell/CommandLine.h"

#include "shell/CommandLinePort.h"

namespace {

struct ProcessIdentity {
  bool argumentsSet = false;
  bool systemArguments = false;          // the process's own, not a test's
  std::vector<UnicodeString> arguments;  // argv[0] first
  UnicodeString programFileName;         // override; empty for the real one
};

ProcessIdentity& Identity() {
  static ProcessIdentity identity;
  return identity;
}

const std::vector<UnicodeString>& Arguments() {
  ProcessIdentity& id = Identity();
  if (!id.argumentsSet) {
    id.arguments = SystemProcessArguments();
    id.argumentsSet = true;
    id.systemArguments = true;
  }
  return id.arguments;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program name leads the command line quoted only when it holds a blank.
// The system's own parse of the name knows no escapes, so a quote inside it
// would end the name early and hand part of it to the arguments; a Windows
// name cannot hold one, and here its quotes are left out (nothing reads the
// name back from the line: ParamStr(0) is the program's own path).
UnicodeString QuoteProgramName(const UnicodeString& name) {
  UnicodeString bare;
  bool blank = false;
  for (char16_t c : name) {
    if (c != u'"') bare += c;
    blank = blank || IsBlank(c);
  }
  return blank ? u"\"" + bare + u"\"" : bare;
}

}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
  SetProcessArguments(ArgumentsOfMain(argc, argv));
  Identity().systemArguments = true;
}

void SetProcessArguments(const std::vector<UnicodeString>& args) {
  Identity().arguments = args;
  Identity().argumentsSet = true;
  Identity().systemArguments = false;
}

UnicodeString platform::GetCommandLineW() {
  const std::vector<UnicodeString>& args = Arguments();
  // The line as it was typed, where the system keeps it.
  if (Identity().systemArguments) {
    UnicodeString line = SystemCommandLine();
    if (!line.empty()) return line;
  }
  if (args.empty()) return UnicodeString();
  UnicodeString line = QuoteProgramName(args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    line += u' ';
    line += QuoteCommandLineArgument(args[i]);
  }
  return line;
}

int ParamCount() {
  const size_t n = Arguments().size();
  return n == 0 ? 0 : static_cast<int>(n - 1);
}

UnicodeString ParamStr(int index) {
  if (index == 0) return ProgramFileName();
  const std::vector<UnicodeString>& args = Arguments();
  if (index < 0 || static_cast<size_t>(index) >= args.size()) return UnicodeString();
  return args[static_cast<size_t>(index)];
}

UnicodeString ProgramFileName() {
  const UnicodeString& overridden = Identity().programFileName;
  if (!overridden.empty()) return overridden;
  return SystemProgramFileName();
}

void SetProgramFileName(const UnicodeString& fileName) { Identity().programFileName = fileName; }

UnicodeString QuoteCommandLineArgument(std::u16string_view arg) {
  bool needsQuotes = arg.empty();
  for (char16_t c : arg) {
    if (IsBlank(c) || c == u'"') needsQuotes = true;
  }
  if (!needsQuotes) return UnicodeString(arg);

  UnicodeString out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  // Backslashes before the closing quote are doubled so it stays a quote.
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

UnicodeString JoinCommandLineArguments(const std::vector<UnicodeString>& args) {
  UnicodeString line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += u' ';
    line += QuoteCommandLineArgument(args[i]);
  }
  return line;
}

std::vector<UnicodeString> SplitCommandLineArguments(std::u16string_view text) {
  std::vector<UnicodeString> args;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    UnicodeString arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(text[i]))) {
      const char16_t c = text[i];
      if (c == u'\\') {
        size_t backslashes = 0;
        while (i < n && text[i] == u'\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && text[i] == u'"') {
          arg.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(backslashes, u'\\');
        }
      } else if (c == u'"') {
        if (quoted && i + 1 < n && text[i + 1] == u'"') {
          arg += u'"';  // two quotes inside quoting: one literal quote
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}
