#include <gtest/gtest.h>

#include <algorithm>

#include "Process.h"
#include "TestSupport.h"

using testsupport::BinPath;
using testsupport::RunProcess;

namespace {

testsupport::ProcessResult Qxsql(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), BinPath("qxsql"));
  return RunProcess(args, input);
}

TEST(Qxsql, SyntaxErrorGoesToStandardErrorExactly) {
  auto r = Qxsql({":memory:", "select * fromm t", "select 1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // the later argument never ran
  EXPECT_EQ(r.err,
            "SQLite3 error 1\r\n\r\nnear \"fromm\": syntax error at position 9, executing command "
            "prepare_v2!\r\n\r\nselect * <error> fromm t\n");
}

TEST(Qxsql, PlainAndJsonRows) {
  const std::string query = "select 1, 2.5, 'a|b', null, x'00ff', 0.1";
  auto plain = Qxsql({":memory:", query});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "1|2.5|a|b||X'00FF'|0.1\n");
  auto json = Qxsql({"--json", ":memory:", query, "select 'q\"\n'"});
  EXPECT_EQ(json.out, "[1,2.5,\"a|b\",null,{\"blob\":\"00ff\"},0.1]\n[\"q\\\"\\n\"]\n");
  auto blob = Qxsql({"--json", ":memory:", "select Uncompress(Compress(x'00010203'))"});
  EXPECT_EQ(blob.out, "[{\"blob\":\"00010203\"}]\n");
}

TEST(Qxsql, ScriptsAndStandardInput) {
  testsupport::TempDir dir;
  const std::string db = dir.Path("s.db3").string();
  auto r = Qxsql({db, "create table T(a); insert into T values (1); insert into T values (2)",
                  "select count(*) from T"});
  EXPECT_EQ(r.out, "2\n");
  auto in = Qxsql({db}, "select a\n  from T\n order by a;\n.help\nselect from;\nselect 3;\n");
  EXPECT_EQ(in.status, 1);  // stops at the first error
  EXPECT_EQ(in.out.substr(0, 4), "1\n2\n");
  EXPECT_EQ(in.out.find("3\n"), std::string::npos);
}

TEST(Qxsql, EncryptedPackage) {
  testsupport::TempDir dir;
  const std::string db = dir.Path("t.db3").string();
  auto made = Qxsql({"--password", "738196", db,
                     "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS "
                     "text, FILE blob)"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(testsupport::ReadFile(db).substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(Qxsql({"--password", "738196", db, "select count(*) from FILES"}).out, "0\n");
  auto noPassword = Qxsql({db, "select 1"});
  EXPECT_EQ(noPassword.status, 1);
  EXPECT_EQ(noPassword.err, "Missing password for encrypted database\n");
  auto wrong = Qxsql({"--password", "123", db, "select 1"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err.substr(0, 17), "SQLite3 error 26\r");
}

// File names, passwords and SQL beyond ASCII (and beyond the ANSI code
// page of a Windows program's C runtime) reach the library whole.
TEST(Qxsql, ArgumentsBeyondAsciiArriveWhole) {
  testsupport::TempDir dir;
  const std::string name = "čšž-€-😀.db3";
  const std::string db = testsupport::PathUtf8(dir.Path(name));
  const std::string password = "geslo-ČŠŽ";
  auto made = Qxsql({"--password", password, db, "create table T(w widevarchar(10)); insert into T values ('ž😀')",
                     "select w, length(w) from T"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "ž😀|2\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path(name)));
  EXPECT_EQ(Qxsql({"--password", password, db, "select count(*) from T"}).out, "1\n");
  // The password is taken whole: its ASCII part alone is another password.
  EXPECT_EQ(Qxsql({"--password", "geslo-", db, "select 1"}).status, 1);
}

// Input and output are bytes on every system: no "\n" becomes "\r\n", and
// no Ctrl-Z (the end of a text file to a Windows C runtime) ends the input.
TEST(Qxsql, StandardStreamsCarryTheirBytes) {
  auto r = Qxsql({":memory:"}, "select hex('\x1A');\nselect 'a' || char(10) || 'b';\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1A\na\nb\n");
}

// Lines that end in "\r\n", as Windows programs write them.
TEST(Qxsql, InputWithCrLfLineEnds) {
  auto r = Qxsql({":memory:"},
                 "create table T(a); insert into T values ('a\r\nb');\r\nselect hex(a) from T;\r\n.tables\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
#if defined(_WIN32)
  // A Windows text's lines end in "\r\n": the "\r" is part of none of them.
  EXPECT_EQ(r.out, "610A62\nT\n");
#else
  // On POSIX systems "\r" belongs to the line: SQL takes it for a blank, and
  // a literal keeps it.
  EXPECT_EQ(r.out, "610D0A62\nT\n");
#endif
}

TEST(Qxsql, TextFileIsNotADatabase) {
  testsupport::TempDir dir;
  const std::string notes = dir.Path("notes.txt").string();
  // Short, and as long as a page: neither asks for a password.
  for (const std::string& text : {std::string("select * from T;\n"), std::string(4095, 'x') + "\n"}) {
    testsupport::WriteFile(notes, text);
    auto r = Qxsql({notes, "select 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "SQLite3 error 26\r\n\r\nfile is not a database, executing command step!\r\n\r\n"
              "pragma synchronous=off\n");
    EXPECT_EQ(testsupport::ReadFile(notes), text);
  }
}

TEST(Qxsql, NulByteInStandardInputIsRefused) {
  using namespace std::string_literals;
  struct Case {
    std::string input, out, error;
  } cases[] = {
      {"select 1;\nselect 2\0, 3;\nselect 4;\n"s, "1\n", "(line 1, byte 9)"},
      {"select\n 1\0;\nselect 4;\n"s, "", "(line 2, byte 3)"},
      {"select 1;\n.tables\0 x\n"s, "1\n", "(line 1, byte 8)"},
  };
  for (const Case& c : cases) {
    auto r = Qxsql({":memory:"}, c.input);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.out, c.out) << c.error;
    EXPECT_EQ(r.err, "The text holds a NUL byte " + c.error +
                         ": SQL cannot contain one, and the engine would drop everything after it\n");
  }
}

TEST(Qxsql, ValuesCutToTheirFieldSizeAreReportedOncePerColumn) {
  const std::string table =
      "create table T(s smallint, i integer, c varchar(3), n nvarchar(2), w widevarchar(2));"
      "insert into T values (100000, 5000000000, 'abcdef', 'Žž', '😀'), (-40000, 2, 'ghijkl', 'ab', 'cd')";
  const auto warning = [](const std::string& column, const std::string& size, const std::string& hint) {
    return "qxsql: warning: values of column " + column + " are cut to its field's size (" + size +
           "); give it the alias " + hint + " to read them whole\n";
  };
  struct Case {
    std::vector<std::string> sql;
    std::string out, err;
  } cases[] = {
      {{"select hex(zeroblob(5000)) as H"}, std::string(8192, '0') + "\n",
       warning("H", "ftWideString, 8192 characters", "\"H:widetext\"")},
      {{"select hex(zeroblob(5000)) as \"H:widetext\""}, std::string(10000, '0') + "\n", ""},
      {{"select substr(hex(zeroblob(4096)) || 'x', 1, 8192) as H"}, std::string(8192, '0') + "\n", ""},
      {{"select substr(hex(zeroblob(4096)), 1, 8191) || 'Ž' as H"}, std::string(8191, '0') + "Ž\n", ""},
      {{table, "select s, i, c, n, w from T"}, "-31072|705032704|abc|Žž|😀\n25536|2|ghi|ab|cd\n",
       warning("s", "ftSmallint, 16 bits", "\"s:bigint\"") + warning("i", "ftInteger, 32 bits", "\"i:bigint\"") +
           warning("c", "ftString, 3 characters", "\"c:text\"")},
      {{table, "select c \"x\"\"y\" from T", "select c from T limit 1"}, "abc\nghi\nabc\n",
       warning("x\"y", "ftString, 3 characters", "\"x\"\"y:text\"") +
           warning("c", "ftString, 3 characters", "\"c:text\"")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{":memory:"};
    args.insert(args.end(), c.sql.begin(), c.sql.end());
    auto r = Qxsql(args);
    EXPECT_EQ(r.status, 0) << c.sql.back();
    EXPECT_EQ(r.out, c.out) << c.sql.back();
    EXPECT_EQ(r.err, c.err) << c.sql.back();
  }
}

TEST(Qxsql, OpenOptions) {
  testsupport::TempDir dir;
  const std::string missing = dir.Path("missing.db3").string();
  auto r = Qxsql({"--no-create", missing, "select 1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("executing command open_v2!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::string db = dir.Path("ro.db3").string();
  ASSERT_EQ(Qxsql({db, "create table T(a)"}).status, 0);
  auto ro = Qxsql({"--readonly", db, "insert into T values (1)"});
  EXPECT_EQ(ro.status, 1);
  EXPECT_NE(ro.err.find("readonly"), std::string::npos);
}

// --version: the project's version, then the engine as it reports itself:
// the pinned SQLite and SQLCipher, and the crypto provider of this build
// with the provider's own version.
TEST(Qxsql, VersionNamesTheProgramAndItsEngine) {
#if defined(_WIN32)
  const std::string provider = "crypto provider cng, bcrypt (Windows ";
#else
  const std::string provider = "crypto provider openssl, OpenSSL 3.";
#endif
  auto r = Qxsql({"--version"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string head = "qxsql " QX_PROJECT_VERSION "\nSQLite 3.42.0\nSQLCipher 4.5.5 community\n" + provider;
  EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
  // It stops the options: no database is opened or made.
  testsupport::TempDir dir;
  const std::string db = dir.Path("v.db3").string();
  EXPECT_EQ(Qxsql({"--version", db, "create table T(a)"}).out, r.out);
  EXPECT_FALSE(std::filesystem::exists(db));
}

TEST(Qxsql, BadUsageExitsWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--password"}, {"--bogus", ":memory:"}}) {
    auto r = Qxsql(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: qxsql"), std::string::npos);
  }
}

}  // namespace
