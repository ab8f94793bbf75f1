// qxsql's schema meta-commands: in process on a connection of the fixture,
// and through the program itself.
#include <sstream>

#include "Process.h"
#include "SchemaFixture.h"
#include "Shell.h"

using schematest::SchemaTest;
using ::testing::HasSubstr;

namespace {

// The argument list is taken by value so the path of the built program can go in front of it;
// callers pass only the database file and the commands. Text in input is what the program reads at
// its prompt, and the result keeps exit status, standard output and error output apart.
testsupport::ProcessResult Qxsql(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), testsupport::BinPath("qxsql"));
  return testsupport::RunProcess(args, input);
}

}  // namespace

// Each test starts from a new file with three rows in T. The connection is still open when SetUp
// ends, so a test that starts the program on the same file closes it first.
class ShellTest : public SchemaTest {
 protected:
  void SetUp() override {
    db = NewDb("shell.db3");
    // The table "two words" declares its columns as b, a but its key as (a, b), so the expected
    // output shows which of the two orders a command follows.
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
    // A new shell serves each line. What one command leaves for the next, such as an attached
    // schema, therefore lives in the connection and not in the shell.
    qxsql::Shell shell(*db, out, options);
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
      {".keys V", ""},
      {".count T", "3\n"},
      {".count T v > 1", "2\n"},
      {".count T \"v = 3\"", "1\n"},
      {".count T not sql at all", "0\n"},
  };
  // Text after the table name of .count is a filter: v holds 1, 2 and 3, so v > 1 counts 2 rows,
  // quoted or not. A filter that is not SQL gives 0 instead of an error.
  for (const Case& c : cases) EXPECT_EQ(Meta(c.line), c.output) << c.line;
}

TEST_F(ShellTest, ColumnsAndKeysOfAMissingTableAreAnError) {
  // The connection's lists answer nothing for a missing table, which would
  // pass for a table without columns or keys.
  for (const std::string name : {"missing", "main.missing", "nosuch.T"}) {
    for (const std::string command : {".columns ", ".keys "}) {
      try {
        Meta(command + name);
        ADD_FAILURE() << command << name << " succeeded";
      } catch (const Exception& e) {
        // The message repeats the name as typed, schema prefix included, whether the table or the
        // whole schema is missing.
        EXPECT_STREQ(e.what(), ("No table or view named " + name).c_str()) << command;
      }
    }
  }
  db->Close();
  // Commands run in order and the first error ends the run: the columns of T are printed, .keys
  // fails, and the table list never appears.
  auto program = Qxsql({dir.Path("shell.db3").string(), ".columns T", ".keys missing", ".tables"});
  EXPECT_EQ(program.status, 1);
  EXPECT_EQ(program.out, "id\ncode\nv\n");
  EXPECT_EQ(program.err, "No table or view named missing\n");
}

TEST_F(ShellTest, SqlPrintsTheRecreationScript) {
  // The drop line spells the name as typed, here t, while the CREATE texts come as stored. The
  // lone semicolon stands for the index behind the UNIQUE column, which has no SQL text of its
  // own.
  EXPECT_EQ(Meta(".sql t"),
            "drop table if exists t;"
            "\r\n\r\nCREATE TABLE T (id integer primary key, code text unique, v int);"
            "\r\n\r\n;"
            "\r\n\r\nCREATE INDEX T_v ON T(v);\n");
  EXPECT_EQ(Meta(".sql V"), "drop view if exists V;\r\n\r\nCREATE VIEW V AS SELECT id FROM T;\n");
  EXPECT_THROW(Meta(".sql nothing"), Exception);
}

TEST_F(ShellTest, AttachDetachBackupRestore) {
  EXPECT_EQ(Meta(".backup " + dir.Path("copy.db3").string()), "true\n");
  // Without a second argument the schema is named after the file's stem, here copy.
  EXPECT_EQ(Meta(".attach " + dir.Path("copy.db3").string()), "");
  EXPECT_EQ(Meta(".tables copy"), "T\ntwo words\n");
  EXPECT_EQ(Meta(".count copy.T"), "3\n");
  EXPECT_EQ(Meta(".detach copy"), "");
  EXPECT_EQ(Meta(".attach " + dir.Path("copy.db3").string() + " \"other one\""), "");
  EXPECT_EQ(Meta(".keys \"other one.two words\""), "b\na\n");
  EXPECT_EQ(Meta(".detach 'other one'"), "");
  EXPECT_EQ(Meta(".schemas"), "main=" + dir.Path("shell.db3").string() + "\n");

  // The rows go after the backup was taken, so a count of 3 can only come from the restore.
  db->Execute(u"delete from T");
  EXPECT_EQ(Meta(".restore " + dir.Path("copy.db3").string()), "true\n");
  EXPECT_EQ(Meta(".count T"), "3\n");
  EXPECT_THROW(Meta(".restore " + dir.Path("missing.db3").string()), Exception);
  EXPECT_THROW(Meta(".tables a b"), Exception);  // usage
}

TEST_F(ShellTest, FailedAttachShowsTheFileInTheStatement) {
  // The engine gets the file as a bound value; the message writes it in as
  // an SQL literal.
  const std::string missing = dir.Path("no folder/it's.db3").string();
  const std::string copy = dir.Path("copy.db3").string();
  // Attaching under c first makes the later attach as C collide, since schema names ignore case.
  Meta(".attach " + copy + " c");
  struct Case {
    std::string line, message;
  } cases[] = {
      {".attach \"" + missing + "\" x",
       "SQLite3 error 14\r\n\r\nunable to open database: " + missing +
           ", executing command step!\r\n\r\nattach '" + dir.Path("no folder/it''s.db3").string() + "' as x"},
      {".attach " + copy + " C",
       "SQLite3 error 1\r\n\r\ndatabase C is already in use, executing command step!\r\n\r\nattach '" + copy +
           "' as C"},
  };
  // In the first case the folder does not exist, so the engine cannot create the file. Its own
  // text shows the path with one quote, the statement below it with the quote doubled.
  for (const Case& c : cases) {
    try {
      Meta(c.line);
      ADD_FAILURE() << c.line << " succeeded";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(Meta(".schemas"), "main=" + dir.Path("shell.db3").string() + "\nc=" + copy + "\n");
}

TEST_F(ShellTest, TextWithANulByteRunsNothing) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes behind the NUL; a plain literal would be cut there and the test
  // would run an ordinary command.
  for (const std::string& text : {"delete from T;\0 drop table T"s, ".count T\0"s}) {
    EXPECT_THROW(Meta(text), Exception) << text;
    // Three rows left means that not even the complete delete in front of the NUL was run.
    EXPECT_EQ(Meta(".count T"), "3\n");
  }
}

TEST_F(ShellTest, ProgramRunsTheCommandsAsArgumentsAndAtThePrompt) {
  db->Close();
  const std::string file = dir.Path("shell.db3").string();
  const std::string copy = dir.Path("copy.db3").string();
  auto tables = Qxsql({file, ".tables"});
  EXPECT_EQ(tables.out, "T\ntwo words\n");
  EXPECT_EQ(tables.status, 0);

  // All arguments share one connection and run from left to right. The delete prints nothing, the
  // count then shows 0, and the restore brings back a,b,c.
  auto args = Qxsql({file, ".backup " + copy, "delete from T", "select count(*) from T", ".restore " + copy,
                     "select group_concat(code) from T"});
  EXPECT_EQ(args.out, "true\n0\ntrue\na,b,c\n");
  EXPECT_EQ(args.status, 0);

  // At the prompt a meta-command ends with its line, while SQL goes on until the semicolon, so the
  // select spans two lines. Attach and detach print nothing.
  auto prompt = Qxsql({file}, ".schemas\n.attach " + copy + " c\nselect count(*)\n  from c.T;\n.detach c\n.views\n");
  EXPECT_EQ(prompt.out, "main=" + file + "\n3\nV\n");
  EXPECT_EQ(prompt.status, 0);

  auto missing = Qxsql({file, ".restore " + dir.Path("missing.db3").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("executing command open_v2"));
}
