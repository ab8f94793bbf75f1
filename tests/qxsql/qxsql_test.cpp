/*
 * Runs the qxsql program as a child process and checks its exit status, standard output and
 * standard error against exact text. The helper puts the program's path before the arguments and
 * passes the standard input along. Since every call starts a new process, only a database file in
 * a TempDir carries data from one call to the next; runs on :memory: start empty.
 */
#include <gtest/gtest.h>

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
  // Position 9 counts from zero: "select * " takes nine characters, so fromm starts at offset 9,
  // and the <error> mark is put in at that offset.
  EXPECT_EQ(r.err,
            "SQLite3 error 1\r\n\r\nnear \"fromm\": syntax error at position 9, executing command "
            "prepare_v2!\r\n\r\nselect * <error> fromm t\n");
}

TEST(Qxsql, PlainAndJsonRows) {
  const std::string query = "select 1, 2.5, 'a|b', null, x'00ff', 0.1";
  auto plain = Qxsql({":memory:", query});
  EXPECT_EQ(plain.status, 0);
  // Plain rows are ambiguous: null prints as nothing, hence "||", and the bar inside a|b looks
  // like a separator. The JSON form below keeps both apart.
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
  // Only the first four bytes are compared, because the output of .help follows them.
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
  // The explicit length 16 keeps the header's closing NUL, which a plain C string would lose.
  EXPECT_NE(testsupport::ReadFile(db).substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(Qxsql({"--password", "738196", db, "select count(*) from FILES"}).out, "0\n");
  auto noPassword = Qxsql({db, "select 1"});
  EXPECT_EQ(noPassword.status, 1);
  EXPECT_EQ(noPassword.err, "Missing password for encrypted database\n");
  auto wrong = Qxsql({"--password", "123", db, "select 1"});
  EXPECT_EQ(wrong.status, 1);
  // Seventeen characters take in the "\r" after the code, so a longer number starting with 26
  // would not match.
  EXPECT_EQ(wrong.err.substr(0, 17), "SQLite3 error 26\r");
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

TEST(Qxsql, BadUsageExitsWithTwo) {
  // No arguments, an option without its value, and an unknown option. Status 2 sets these apart
  // from failing SQL, which exits with 1.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--password"}, {"--bogus", ":memory:"}}) {
    auto r = Qxsql(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: qxsql"), std::string::npos);
  }
}

}  // namespace
