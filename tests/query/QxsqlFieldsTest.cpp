// qxsql reads results through the query dataset: --fields describes each
// result's fields, and values keep their JSON kinds.
#include <gtest/gtest.h>

#include "Process.h"

namespace {

using testsupport::BinPath;
using testsupport::RunProcess;

TEST(QxsqlFields, ThePackageQueryListsFileAsABlobField) {
  testsupport::TempDir dir;
  const std::string db = dir.Path("t.db3").string();
  // Takes the arguments by value so that the program's path can be put in front of them. Each call
  // is a separate process, so what the second one lists must have reached the database file.
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), BinPath("qxsql"));
    return RunProcess(args);
  };
  auto created = run({"--password", "738196", db,
                      "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, "
                      "FILE blob)",
                      "insert into FILES values('{app}', 'Lumar.exe', null, 'hidden', null, Compress(x'0001ff'))"});
  ASSERT_EQ(created.status, 0) << created.err;
  // The result of uncompress is an expression without a declared type, so the alias supplies one
  // after the colon. For the same reason the FILE line ends in an empty origin, while the plain
  // columns name theirs. In the data row nulls print as nothing between the bars, and the blob as
  // a hex literal.
  auto listed = run({"--fields", "--password", "738196", db,
                     "select DESTDIR, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, uncompress(FILE) \"FILE:blob\" from FILES "
                     "order by rowid"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            // text columns are memos; their size is the provisional one
            "DESTDIR|ftMemo|8192|0|0|0|main.FILES.DESTDIR\n"
            "DESTNAME|ftMemo|8192|0|0|0|main.FILES.DESTNAME\n"
            "FLAGS|ftMemo|8192|0|0|0|main.FILES.FLAGS\n"
            "ATTRIBS|ftMemo|8192|0|0|0|main.FILES.ATTRIBS\n"
            "COMPONENTS|ftMemo|8192|0|0|0|main.FILES.COMPONENTS\n"
            "FILE|ftBlob|0|0|0|0|\n"
            "{app}|Lumar.exe||hidden||X'0001FF'\n");
}

TEST(QxsqlFields, JsonValuesKeepTheirKinds) {
  // Field types are settled by the first row, values are not. X is a wide string because its first
  // row is null, yet the later rows still come out as the number 5 and the text "y". The field
  // lines come before the rows of their own statement, so the two results do not mix.
  auto r = RunProcess({BinPath("qxsql"), "--json", "--fields", ":memory:",
                       "select 1 as I, 2.5 as F, 'x' as T, x'00ff' as B, null as N, 0.1 as S, 'Ž' as U",
                       "select null as X union all select 5 union all select 'y'"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "I|ftLargeint|0|0|0|0|\n"
            "F|ftFloat|0|15|0|0|\n"
            "T|ftWideString|8192|0|0|0|\n"
            "B|ftBlob|0|0|0|0|\n"
            "N|ftWideString|8192|0|0|0|\n"
            "S|ftFloat|0|15|0|0|\n"
            "U|ftWideString|8192|0|0|0|\n"
            "[1,2.5,\"x\",{\"blob\":\"00ff\"},null,0.1,\"Ž\"]\n"
            "X|ftWideString|8192|0|0|0|\n"
            "[null]\n[5]\n[\"y\"]\n");
}

}  // namespace
