// The process's command line and its own file, as Windows programs see
// them: one text with the program name first and the arguments quoted by the
// Windows rules (GetCommandLineW), the parameter list (ParamCount,
// ParamStr), and the splitting of such a text back into arguments by the
// rules of CommandLineToArgvW.
#pragma once

#include <string_view>
#include <vector>

#include "text/UnicodeText.h"

// Records the arguments of main(); until called, the process's own
// arguments are read from the system. On Windows main's arguments come in
// the ANSI code page, which cannot hold every name: the system's own
// wide-character arguments are recorded instead. Tests record arguments of
// their own with the second form.
void SetProcessArguments(int argc, const char* const* argv);
void SetProcessArguments(const std::vector<UnicodeString>& args);

namespace platform {
// The full command line. On Windows, for the process's own arguments, the
// line exactly as the process was started with it (the system's
// GetCommandLineW); otherwise argv[0] and the arguments, each quoted when
// needed. In the namespace platform, as every stand-in of a Windows name,
// so that a Windows back end can include the system's own headers beside
// it.
UnicodeString GetCommandLineW();
}  // namespace platform
// The number of arguments after the program name.
int ParamCount();
// ParamStr(0) is the program's own full path; 1..ParamCount the arguments
// as given; "" beyond.
UnicodeString ParamStr(int index);

// The full path of the running program file. SetProgramFileName replaces
// it (for tests); an empty text restores the real one.
UnicodeString ProgramFileName();
void SetProgramFileName(const UnicodeString& fileName);

// One argument as it is written into a command line: unchanged when it has
// no blank, tab or quote and is not empty; else between quotes, with the
// backslashes before a quote and at the end doubled and each quote escaped.
UnicodeString QuoteCommandLineArgument(std::u16string_view arg);
// The arguments joined by single blanks, each quoted when needed.
UnicodeString JoinCommandLineArguments(const std::vector<UnicodeString>& args);
// Splits a text of arguments (no program name in front) by the rules of
// CommandLineToArgvW: blanks and tabs separate outside quotes; 2n
// backslashes before a quote give n backslashes and the quote opens or
// closes quoting, 2n+1 give n backslashes and a literal quote; other
// backslashes are literal; two quotes inside quoting give one quote.
std::vector<UnicodeString> SplitCommandLineArguments(std::u16string_view text);
