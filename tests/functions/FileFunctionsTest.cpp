// FileAsText, FileAsBlob and ExportToFile through SQL.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <sqlite3.h>

#include <filesystem>

#include "SqlFixture.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "core/SysErrorCodes.h"

namespace {

using testsupport::PathUtf8;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The reasons the system gives for the failures below. On Windows they are
// the system's texts of its error codes, which differ between Windows
// versions, languages and Wine.
#if defined(_WIN32)
const std::string kNoFile = StringToUtf8(SysErrorMessage(ERROR_FILE_NOT_FOUND));
const std::string kNoFolder = StringToUtf8(SysErrorMessage(ERROR_PATH_NOT_FOUND));
const std::string kIsFolder = StringToUtf8(SysErrorMessage(kErrIsFolder));
#else
const std::string kNoFile = "No such file or directory";
const std::string kNoFolder = "No such file or directory";
const std::string kIsFolder = "Is a directory";
#endif

class FileFunctionsTest : public SqlFunctionsTest {
 protected:
  // The path of a file in the test's folder, as an SQL literal.
  std::string Quoted(const std::string& name) const { return "'" + PathUtf8(dir_.Path(name)) + "'"; }
  // The full path as the library reports it: with the system's separators.
  std::string FullPath(const std::string& name) const { return PathUtf8(dir_.Path(name).make_preferred()); }

  // The texts below are written for windows-1250.
  testsupport::ScopedAnsiCodePage codePage_{"windows-1250"};
  TempDir dir_;
};

TEST_F(FileFunctionsTest, BlobsGoOutAndComeBackByteForByte) {
  EXPECT_EQ(Eval("select ExportToFile(x'000102', " + Quoted("a.bin") + ")"), "int:1");
  EXPECT_EQ(ReadFile(dir_.Path("a.bin")), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(Eval("select FileAsBlob(" + Quoted("a.bin") + ")"), "blob:000102");
  // An existing file is emptied before the new bytes go in.
  EXPECT_EQ(Eval("select ExportToFile(x'ff', " + Quoted("a.bin") + ")"), "int:1");
  EXPECT_EQ(ReadFile(dir_.Path("a.bin")), "\xff");
}

TEST_F(FileFunctionsTest, TextsAreSingleByteAnsiWithoutByteOrderMark) {
  EXPECT_EQ(Eval("select ExportToFile('Ab', " + Quoted("a.txt") + ")"), "int:1");
  EXPECT_EQ(ReadFile(dir_.Path("a.txt")), "Ab");
  EXPECT_EQ(Eval("select FileAsText(" + Quoted("a.txt") + ")"), "text:Ab");
  // "Šola €" in windows-1250; a character the code page lacks becomes '?'.
  EXPECT_EQ(Eval("select ExportToFile('\xC5\xA0ola \xE2\x82\xAC \xE4\xB8\xAD', " + Quoted("b.txt") + ")"), "int:1");
  EXPECT_EQ(ReadFile(dir_.Path("b.txt")), "\x8Aola \x80 ?");
  EXPECT_EQ(Eval("select FileAsText(" + Quoted("b.txt") + ")"), "text:\xC5\xA0ola \xE2\x82\xAC ?");
}

TEST_F(FileFunctionsTest, FileAsTextDecodesEveryByteThroughTheCodePage) {
  // A UTF-8 byte-order mark and 'é' in UTF-8 come back as five ANSI characters.
  WriteFile(dir_.Path("bom.txt"), "\xEF\xBB\xBF\xC3\xA9");
  EXPECT_EQ(Eval("select FileAsText(" + Quoted("bom.txt") + ")"),
            "text:\xC4\x8F\xC2\xBB\xC5\xBC\xC4\x82\xC2\xA9");
  // A zero byte stays in the text.
  WriteFile(dir_.Path("zero.txt"), std::string("A\0B", 3));
  EXPECT_EQ(Eval("select hex(FileAsText(" + Quoted("zero.txt") + "))"), "text:410042");
}

TEST_F(FileFunctionsTest, NullAndEmptyResults) {
  WriteFile(dir_.Path("empty"), "");
  const std::string empty = Quoted("empty");
  const std::string x = Quoted("x");
  const SqlCase cases[] = {
      {"select FileAsText(NULL)", "NULL"},
      {"select FileAsBlob(NULL)", "NULL"},
  };
  EXPECT_SQL_CASES(cases);
  EXPECT_EQ(Eval("select FileAsText(" + empty + ")"), "NULL");
  EXPECT_EQ(Eval("select FileAsBlob(" + empty + ")"), "NULL");
  EXPECT_EQ(Eval("select ExportToFile(NULL, " + x + ")"), "int:0");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("x")));
  // Empty data creates an empty file.
  EXPECT_EQ(Eval("select ExportToFile('', " + Quoted("e1") + ")"), "int:1");
  EXPECT_EQ(Eval("select ExportToFile(x'', " + Quoted("e2") + ")"), "int:1");
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("e1")));
  EXPECT_EQ(std::filesystem::file_size(dir_.Path("e2")), 0u);
}

TEST_F(FileFunctionsTest, WrongArgumentsTouchNoFile) {
  const std::string x = Quoted("x");
  EXPECT_EQ(Eval("select ExportToFile(5, " + x + ")"), "error:Wrong argument for ExportToFile function");
  EXPECT_EQ(Eval("select ExportToFile(1.5, " + x + ")"), "error:Wrong argument for ExportToFile function");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("x")));
  const SqlCase cases[] = {
      {"select FileAsText(5)", "error:Wrong argument for FileAsText function"},
      {"select FileAsText(x'2f746d70')", "error:Wrong argument for FileAsText function"},
      {"select FileAsBlob(x'00')", "error:Wrong argument for FileAsBlob function"},
      {"select FileAsBlob(1.5)", "error:Wrong argument for FileAsBlob function"},
  };
  EXPECT_SQL_CASES(cases);
}

TEST_F(FileFunctionsTest, FailuresNameTheFullPathAndTheReason) {
  EXPECT_EQ(Eval("select FileAsText(" + Quoted("missing.txt") + ")"),
            "error:Cannot open file \"" + FullPath("missing.txt") + "\". " + kNoFile);
  EXPECT_EQ(Eval("select FileAsBlob(" + Quoted("missing.bin") + ")"),
            "error:Cannot open file \"" + FullPath("missing.bin") + "\". " + kNoFile);
  EXPECT_EQ(Eval("select FileAsBlob('" + PathUtf8(dir_.path()) + "')"),
            "error:Cannot open file \"" + PathUtf8(dir_.path()) + "\". " + kIsFolder);
  EXPECT_EQ(Eval("select ExportToFile('a', " + Quoted("no/such/folder/a.txt") + ")"),
            "error:Cannot create file \"" + FullPath("no/such/folder/a.txt") + "\". " + kNoFolder);
  EXPECT_EQ(Eval("select ExportToFile('a', NULL)"), "error:Cannot create file \"\". " + kNoFolder);
  // A device that takes no bytes: the file opens, the write fails.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(Eval("select ExportToFile('abc', '/dev/full')"), "error:Stream write error");
  }
}

TEST_F(FileFunctionsTest, RelativeNamesResolveAgainstTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
#if defined(_WIN32)
  // Windows resolves ".." in the name before it looks at the folders: a
  // missing folder before it does not matter.
  EXPECT_EQ(Eval("select ExportToFile('sub', 'sub/../r.txt')"), "int:1");
  EXPECT_EQ(ReadFile(dir_.Path("r.txt")), "sub");
#else
  // The system follows the path as it is written: "sub" must exist.
  EXPECT_EQ(Eval("select ExportToFile('rel', 'sub/../r.txt')"),
            "error:Cannot create file \"" + FullPath("r.txt") + "\". " + kNoFile);
#endif
  EXPECT_EQ(Eval("select ExportToFile('rel', 'r.txt')"), "int:1");
  EXPECT_EQ(Eval("select FileAsText('./r.txt')"), "text:rel");
  EXPECT_EQ(Eval("select FileAsText('q.txt')"), "error:Cannot open file \"" + FullPath("q.txt") + "\". " + kNoFile);
  std::filesystem::current_path(previous);
  EXPECT_EQ(ReadFile(dir_.Path("r.txt")), "rel");
}

TEST_F(FileFunctionsTest, NoFileHandleOutlivesACall) {
  WriteFile(dir_.Path("f"), "abc");
#if defined(_WIN32)
  // A handle left open keeps the file from being opened with no sharing at
  // all. (The process's handle count would tell as well, but Wine counts
  // none.)
  auto openedAlone = [this](const std::string& name) {
    const HANDLE file = CreateFileW(dir_.Path(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  };
  Eval("select FileAsText(" + Quoted("f") + "), FileAsBlob(" + Quoted("f") + ")");
  Eval("select ExportToFile('x', " + Quoted("g") + ")");
  Eval("select FileAsText(" + Quoted("missing") + ")");
  EXPECT_TRUE(openedAlone("f"));
  EXPECT_TRUE(openedAlone("g"));
#else
  auto openDescriptors = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const size_t before = openDescriptors();
  Eval("select FileAsText(" + Quoted("f") + "), FileAsBlob(" + Quoted("f") + ")");
  Eval("select ExportToFile('x', " + Quoted("g") + ")");
  Eval("select FileAsText(" + Quoted("missing") + ")");
  Eval("select ExportToFile('abc', '/dev/full')");
  EXPECT_EQ(openDescriptors(), before);
#endif
}

// The file functions are direct-only: SQL that the program runs may call
// them, but a view or trigger stored in a database file may not.
TEST_F(FileFunctionsTest, StoredViewsAndTriggersCannotReachFiles) {
  const std::string secret = FullPath("secret.txt");
  const std::string dropped = FullPath("dropped.txt");
  WriteFile(secret, "secret");
  const std::string dbFile = FullPath("hostile.db3");
  {
    // A database prepared elsewhere, without the library's functions.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile.c_str(), &raw), SQLITE_OK);
    const std::string schema =
        "create view leak as select FileAsText('" + secret + "') as t;"
        "create table log (x);"
        "create trigger drop_file after insert on log begin"
        " select ExportToFile('owned', '" + dropped + "'); end;";
    ASSERT_EQ(sqlite3_exec(raw, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  db_->Close();
  db_->SetDatabaseName(Utf8ToString(dbFile));
  db_->Open();
  EXPECT_EQ(Eval("select t from leak"), "error:unsafe use of FileAsText()");
  EXPECT_EQ(Eval("insert into log values (1)"), "error:unsafe use of ExportToFile()");
  EXPECT_FALSE(std::filesystem::exists(dropped));
  EXPECT_EQ(Eval("select FileAsText('" + secret + "')"), "text:secret");
}

}  // namespace
