// qxsql's schema meta-commands: in process on a connection of the fixture,
// and through the program itself.
#include <cstdio>
#include <sstream>

#include "SchemaFixture.h"
#include "Shell.h"

using schematest::SchemaTest;
using ::testing::HasSubstr;

namespace {

// Runs qxsql with the arguments (each in single quotes) and answers what
// it wrote to standard output; the exit status goes to status.
std::string RunQxsql(const std::vector<std::string>& args, int& status) {
  std::string command = std::string(QX_BIN_DIR) + "/qxsql";
  // The single quotes hand blanks, semicolons and parentheses of a command to the program as one
  // argument. An argument must therefore not contain a single quote itself.
  for (const std::string& a : args) command += " '" + a + "'";
  // Error output joins standard output, so a test can look for a message in the returned text.
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // By now the output has been read to its end, so the program is not cut off while writing. The
  // value is the wait status of pclose, not the bare exit code, so callers should only compare it
  // with 0.
  status = pclose(pipe);
  return out;
}

}  // namespace

// The database is built anew for every test and left open, which the in-process commands use; the
// program test closes it before starting qxsql.
class ShellTest : public SchemaTest {
 protected:
  void SetUp() override {
    db = NewDb("shell.db3");
    Run(*db,
        "CREATE TABLE T (id integer primary key, code text unique, v int);"
        "CREATE INDEX T_v ON T(v);"
        "CREATE VIEW V AS SELECT id FROM T;"
        "CREATE TABLE \"two words\" (b, a, primary key (a, b));"
        "INSERT INTO T (code, v) VALUES ('a', 1), ('b', 2), ('c', 3);");
  }

  // Runs one meta-command and answers its output.
  std::string Meta(const std::string& line) {
    std::ostringstream out;
    qxsql::Shell shell(*db, out, options);
    // The output is collected in a string stream, and an error leaves this call as an exception
    // instead of as text.
    shell.Run(line);
    return out.str();
  }

  std::unique_ptr<TSQLite3Database> db;
  qxsql::Options options;
};

TEST_F(ShellTest, ListingCommands) {
  struct Case {
    std::string line, output;
  } cases[] = {
      {".tables", "T\ntwo words\n"},
      {".tables main", "T\ntwo words\n"},
      {".views", "V\n"},
      {".schemas", "main=" + dir.Path("shell.db3").string() + "\n"},
      {".columns t", "id\ncode\nv\n"},
      {".columns main.V", "id\n"},
      {".columns \"two words\"", "b\na\n"},
      {".keys 'two words'", "b\na\n"},
      {".keys missing", ""},
      {".count T", "3\n"},
      {".count T v > 1", "2\n"},
      {".count T \"v = 3\"", "1\n"},
      {".count T not sql at all", "0\n"},
  };
  // The name may carry a schema, as in main.V, and may be quoted with either kind of quote when it
  // contains a blank.
  for (const Case& c : cases) EXPECT_EQ(Meta(c.line), c.output) << c.line;
}

TEST_F(ShellTest, SqlPrintsTheRecreationScript) {
  EXPECT_EQ(Meta(".sql t"),
            "drop table if exists t;"
            "\r\n\r\nCREATE TABLE T (id integer primary key, code text unique, v int);"
            "\r\n\r\n;"
            "\r\n\r\nCREATE INDEX T_v ON T(v);\n");
  // The shell has to know that V is a view, because the drop statement differs from that of a
  // table.
  EXPECT_EQ(Meta(".sql V"), "drop view if exists V;\r\n\r\nCREATE VIEW V AS SELECT id FROM T;\n");
  EXPECT_THROW(Meta(".sql nothing"), Exception);
}

TEST_F(ShellTest, AttachDetachBackupRestore) {
  EXPECT_EQ(Meta(".backup " + dir.Path("copy.db3").string()), "true\n");
  EXPECT_EQ(Meta(".attach " + dir.Path("copy.db3").string()), "");
  EXPECT_EQ(Meta(".tables copy"), "T\ntwo words\n");
  EXPECT_EQ(Meta(".count copy.T"), "3\n");
  EXPECT_EQ(Meta(".detach copy"), "");
  EXPECT_EQ(Meta(".attach " + dir.Path("copy.db3").string() + " \"other one\""), "");
  // One pair of quotes may enclose schema and table together; the dot still separates them.
  EXPECT_EQ(Meta(".keys \"other one.two words\""), "b\na\n");
  EXPECT_EQ(Meta(".detach 'other one'"), "");
  EXPECT_EQ(Meta(".schemas"), "main=" + dir.Path("shell.db3").string() + "\n");

  // Emptying T first makes the restored count of 3 meaningful, as the copy was made while the rows
  // existed.
  db->Execute(u"delete from T");
  EXPECT_EQ(Meta(".restore " + dir.Path("copy.db3").string()), "true\n");
  EXPECT_EQ(Meta(".count T"), "3\n");
  EXPECT_THROW(Meta(".restore " + dir.Path("missing.db3").string()), Exception);
  EXPECT_THROW(Meta(".tables a b"), Exception);  // usage
}

TEST_F(ShellTest, ProgramListsTablesAndRoundTripsABackup) {
  db->Close();
  const std::string file = dir.Path("shell.db3").string();
  const std::string copy = dir.Path("copy.db3").string();
  int status = 0;
  EXPECT_EQ(RunQxsql({file, ".tables"}, status), "T\ntwo words\n");
  EXPECT_EQ(status, 0);

  // One process runs the whole list, so the 0 shows the delete took effect and the joined codes
  // a,b,c show that the restore undid it.
  EXPECT_EQ(RunQxsql({file, ".backup " + copy, "delete from T", "select count(*) from T", ".restore " + copy,
                      "select group_concat(code) from T"},
                     status),
            "true\n0\ntrue\na,b,c\n");
  EXPECT_EQ(status, 0);

  const std::string out = RunQxsql({file, ".restore " + dir.Path("missing.db3").string()}, status);
  // The status is only tested for being other than 0, as its exact value depends on how the system
  // encodes an exit code.
  EXPECT_NE(status, 0);
  EXPECT_THAT(out, HasSubstr("open_v2"));
}
