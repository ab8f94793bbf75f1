// The command line: the tail handed to a restarted copy, and the Windows
// quoting by which arguments become one text and are split back.
#include <gtest/gtest.h>

#include "Startup.h"
#include "shell/CommandLine.h"

namespace {

struct TailCase {
  const char16_t* commandLine;
  const char16_t* tail;
};

TEST(CommandLineTail, CutsTheProgramNameAndKeepsTheRestAsWritten) {
  const TailCase cases[] = {
      {uR"("C:\Program Files\UpdateTAVO.exe" /SILENT /DIR=D:\Apps)", uR"(/SILENT /DIR=D:\Apps)"},
      {uR"("C:\Apps\UpdateTAVO.exe")", u""},
      {u"UpdateTAVO.exe", u""},
      {uR"(C:\Apps\UpdateTAVO.exe /SILENT)", u"/SILENT"},
      // Inner quotes and spacing are untouched; only one blank goes.
      {uR"(prog  /A  "b c")", uR"( /A  "b c")"},
      // The character after the closing quote goes whatever it is.
      {uR"("prog"/SILENT)", u"SILENT"},
      // No closing quote, or no blank: nothing is left.
      {uR"("prog /SILENT)", u""},
      {u"prog\t/SILENT", u""},
      {uR"("" /X)", u"/X"},
      {u"", u""},
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(CommandLineTail(c.commandLine), UnicodeString(c.tail)) << StringToUtf8(c.commandLine);
  }
}

struct SplitCase {
  const char16_t* text;
  std::vector<UnicodeString> args;
};

TEST(CommandLineArguments, SplitByTheWindowsRules) {
  const SplitCase cases[] = {
      {u"", {}},
      {u"  \t ", {}},
      {uR"(/SILENT /DIR=D:\Apps)", {u"/SILENT", uR"(/DIR=D:\Apps)"}},
      {uR"("/DIR=C:\Program Files")", {uR"(/DIR=C:\Program Files)"}},
      {u"  a\t b  ", {u"a", u"b"}},
      {uR"(a"b c"d)", {u"ab cd"}},
      {uR"("")", {u""}},
      // Backslashes are literal unless a quote follows them.
      {uR"(a\\b)", {uR"(a\\b)"}},
      {uR"("a\\" b)", {uR"(a\)", u"b"}},
      {uR"(a\"b)", {uR"(a"b)"}},
      {uR"(a\\\"b)", {uR"(a\"b)"}},
      // Two quotes inside quoting give one.
      {uR"("a""b")", {uR"(a"b)"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitCommandLineArguments(c.text), c.args) << StringToUtf8(c.text);
  }
}

TEST(CommandLineArguments, QuotingSurvivesTheSplit) {
  const std::vector<std::vector<UnicodeString>> cases = {
      {u"plain"},
      {u"with space", u"/SILENT"},
      {uR"(quote"inside)"},
      {uR"(trail\)", uR"(trail space\)"},
      {u"", u"x"},
      {uR"(a\\"b)", uR"(\\server\share\)"},
      {u"/DIR=/var/opt/QX sistemi", u"tab\there"},
  };
  for (const std::vector<UnicodeString>& args : cases) {
    const UnicodeString line = JoinCommandLineArguments(args);
    EXPECT_EQ(SplitCommandLineArguments(line), args) << StringToUtf8(line);
  }
  EXPECT_EQ(QuoteCommandLineArgument(u"/SILENT"), u"/SILENT");
  EXPECT_EQ(QuoteCommandLineArgument(uR"(a b\)"), uR"("a b\\")");
}

TEST(CommandLine, IsBuiltFromTheArgumentsAndGivesBackTheirTail) {
  SetProcessArguments({u"/opt/Update TAVO/UpdateTAVO", u"/SILENT", u"/DIR=/srv/a b"});
  EXPECT_EQ(platform::GetCommandLineW(), uR"("/opt/Update TAVO/UpdateTAVO" /SILENT "/DIR=/srv/a b")");
  EXPECT_EQ(CommandLineTail(), uR"(/SILENT "/DIR=/srv/a b")");
  EXPECT_EQ(SplitCommandLineArguments(CommandLineTail()),
            (std::vector<UnicodeString>{u"/SILENT", u"/DIR=/srv/a b"}));
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(2), u"/DIR=/srv/a b");
  EXPECT_EQ(ParamStr(3), u"");

  SetProcessArguments({u"UpdateTAVO"});
  EXPECT_EQ(CommandLineTail(), u"");
  EXPECT_EQ(ParamCount(), 0);
}

// A program started under a name that holds quotes (a folder may be named
// so here): the arguments still reach a relaunch unchanged.
TEST(CommandLine, QuotesInTheProgramNameDoNotReachTheTail) {
  const std::vector<UnicodeString> args = {u"/SILENT", u"/DIR=/srv/a b"};
  for (const UnicodeString& name : {UnicodeString(uR"(/opt/My "Apps"/UpdateTAVO)"),
                                    UnicodeString(uR"("quoted"/UpdateTAVO)"), UnicodeString(uR"(/a"b/UpdateTAVO)")}) {
    std::vector<UnicodeString> process{name};
    process.insert(process.end(), args.begin(), args.end());
    SetProcessArguments(process);
    EXPECT_EQ(SplitCommandLineArguments(CommandLineTail()), args) << StringToUtf8(platform::GetCommandLineW());
  }
}

}  // namespace
