/*
 * Tests the file layer against real files in a temporary folder, with a Windows and a Linux branch
 * where the two systems differ. Attributes, listings, path helpers and profile strings come first,
 * then TSafeFileWriter, which leaves the old file in place until Commit, and TFileHandle, which
 * owns a descriptor and reports errors through a return value and an error code. The last part,
 * for Linux, covers desktop launchers and the search of PATH. Tests share no files, but those that
 * change PATH or the working folder touch the state of the process and put it back.
 */
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#endif

#include <cerrno>

#include <filesystem>

#include "SystemFacts.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "core/SysErrorCodes.h"
#if !defined(_WIN32)
#include "desktop/DesktopLauncher.h"
#include "desktop/ProgramSearch.h"
#endif
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/FileHandle.h"
#include "files/ProfileString.h"
#include "files/SafeFile.h"

using testsupport::kNewFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::UnderWine;
using testsupport::WriteFile;

namespace {

// A star also spans dots, so "*.c" takes "a.b.c"; "*.*" takes a name without a dot, and "?" stands
// for exactly one character, so "a?" refuses "a". Case is ignored beyond ASCII too: U+017D matches
// U+017E.
TEST(MatchesMask, WildcardsIgnoringCase) {
  struct Case {
    const char16_t* name;
    const char16_t* mask;
    bool matches;
  } cases[] = {
      {u"a.ico", u"*.ico", true},      {u"A.ICO", u"*.ico", true},   {u"a.icon", u"*.ico", false},
      {u"readme", u"*.*", true},       {u"x.fs", u"*.fs", true},     {u"x.dfm", u"*.fs", false},
      {u"ab", u"a?", true},            {u"a", u"a?", false},         {u"a.b.c", u"*.c", true},
      {u"\u017Dab.txt", u"\u017E*", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << StringToUtf8(c.name);
}

#if defined(_WIN32)
// On Windows the word is the system's own attributes: a change sets
// read-only, hidden and system and keeps archive.
TEST(FileAttributes, AreTheSystemsOwnAndAChangeKeepsArchive) {
  TempDir dir;
  const UnicodeString f = dir.File("f.txt");
  WriteFile(dir.Path("f.txt"), "x");
  const auto systemAttributes = [&] { return GetFileAttributesW(dir.Path("f.txt").wstring().c_str()); };
  EXPECT_EQ(FileGetAttr(f), faArchive);
  // faDirectory cannot be set on a file and must drop out, while archive, which is not passed,
  // must survive.
  FileSetAttr(f, faReadOnly | faHidden | faSysFile | faDirectory);
  EXPECT_EQ(FileGetAttr(f), faReadOnly | faHidden | faSysFile | faArchive);
  EXPECT_EQ(systemAttributes(), DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE});
  FileSetAttr(f, faHidden);
  EXPECT_EQ(systemAttributes(), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
  FileSetAttr(f, 0);
  EXPECT_EQ(FileGetAttr(f), faArchive);

  // Wine shows archive on every file: it keeps hidden and system only.
  if (UnderWine()) return;
  // Takes archive off, to show that a change keeps the bit as it finds it and does not add it.
  ASSERT_TRUE(SetFileAttributesW(dir.Path("f.txt").wstring().c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(FileGetAttr(f), 0u) << "a file without attributes is a normal one";
  FileSetAttr(f, faSysFile);
  EXPECT_EQ(systemAttributes(), DWORD{FILE_ATTRIBUTE_SYSTEM}) << "archive stays cleared";
  FileSetAttr(f, 0);
  EXPECT_EQ(systemAttributes(), DWORD{FILE_ATTRIBUTE_NORMAL});
}
#else
TEST(FileAttributes, ReadOnlyIsTheWriteBitsHiddenAndSystemAnExtendedAttribute) {
  TempDir dir;
  const UnicodeString f = dir.File("f.txt");
  WriteFile(dir.Path("f.txt"), "x");
  EXPECT_EQ(FileGetAttr(f), 0u);
  FileSetAttr(f, faReadOnly | faHidden | faSysFile);
  EXPECT_EQ(FileGetAttr(f), faReadOnly | faHidden | faSysFile);
  struct stat st;
  ASSERT_EQ(stat(dir.Path("f.txt").c_str(), &st), 0);
  // 0222 holds the write bits of owner, group and others: read-only clears all three.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  char value[16] = {};
  // getxattr returns the length, 3 for "0x6" without a closing zero; the zeroed buffer supplies
  // the end that EXPECT_STREQ needs. The value is hidden (2) plus system (4): read-only is kept in
  // the mode bits and not repeated here.
  ASSERT_EQ(getxattr(dir.Path("f.txt").c_str(), "user.DOSATTRIB", value, sizeof value), 3);
  EXPECT_STREQ(value, "0x6");
  FileSetAttr(f, 0);
  EXPECT_EQ(FileGetAttr(f), 0u);
  // With neither hidden nor system left, the extended attribute is removed, not stored as zero.
  EXPECT_LT(getxattr(dir.Path("f.txt").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
}
#endif

TEST(FileAttributes, FolderKeepsReadOnlyWithoutLosingWriteAccess) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("d"));
  FileSetAttr(dir.File("d"), faReadOnly | faSysFile);
  // Wine keeps no read-only mark on a folder (Windows does).
  const uint32_t readOnly = UnderWine() ? 0 : faReadOnly;
  EXPECT_EQ(FileGetAttr(dir.File("d")), faDirectory | readOnly | faSysFile);
  // A folder without write permission would refuse an ordinary user this new entry, so read-only
  // on a folder must be kept as a mark, not by clearing the write bits as for a file.
  WriteFile(dir.Path("d") / "still-writable", "x");
  EXPECT_TRUE(std::filesystem::exists(dir.Path("d") / "still-writable"));
}

TEST(FileAttributes, MissingFileRaisesWithThePath) {
  TempDir dir;
  try {
    FileGetAttr(dir.File("missing"));
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find(u"missing\". " + SysErrorMessage(kErrNotFound)), std::u16string::npos)
        << StringToUtf8(e.Message());
  }
  EXPECT_THROW(FileSetAttr(dir.File("missing"), faHidden), EOSError);
}

TEST(FindFiles, ListsMatchesSortedWithAttributes) {
  TempDir dir;
  for (const char* n : {"b.ico", "a.ico", "c.txt"}) WriteFile(dir.Path(n), n);
  std::filesystem::create_directory(dir.Path("sub.ico"));
  FileSetAttr(dir.File("b.ico"), faHidden);
  auto entries = FindFiles(dir.File(""), u"*.ico");
  // The mask applies to folders as well, and hidden files are not left out: a.ico, b.ico and
  // sub.ico.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, u"a.ico");
  EXPECT_EQ(entries[0].Attr, kNewFile);
  EXPECT_EQ(entries[1].Attr, faHidden | kNewFile);
  EXPECT_EQ(entries[2].Attr, faDirectory);
  // A missing folder gives an empty list, not an exception as FileGetAttr does for a missing file.
  EXPECT_TRUE(FindFiles(dir.File("missing"), u"*.*").empty());
}

TEST(PathHelpers, SplitAndJoin) {
  EXPECT_EQ(ExtractFileName(u"/a/b/c.exe"), u"c.exe");
  EXPECT_EQ(ExtractFilePath(u"/a/b/c.exe"), u"/a/b/");
  // The dot belongs to the folder, so the name has no extension and the new one is added; cutting
  // at the last dot of the whole path would give "/a.db3".
  EXPECT_EQ(ChangeFileExt(u"/a.b/UpdateTAVO", u".db3"), u"/a.b/UpdateTAVO.db3");
  EXPECT_EQ(ChangeFileExt(u"/a/x.exe", u".db3"), u"/a/x.db3");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a/"), u"/a");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
#if defined(_WIN32)
  // Windows joins with "\\", and reads "\\", "/" and a drive's ":" alike.
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\a"), u"C:\\a\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"C:\\a\\"), u"C:\\a");
  EXPECT_EQ(ExtractFileName(u"C:\\a/b\\c.exe"), u"c.exe");
  EXPECT_EQ(ExtractFilePath(u"C:\\a\\b/c.exe"), u"C:\\a\\b/");
  EXPECT_EQ(ExtractFileName(u"C:c.exe"), u"c.exe");
  EXPECT_EQ(ExtractFilePath(u"C:c.exe"), u"C:");
  EXPECT_EQ(ChangeFileExt(u"C:\\a.b\\Lumar", u".db3"), u"C:\\a.b\\Lumar.db3");
#else
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
  EXPECT_EQ(ExtractFileName(u"/a/b\\c.exe"), u"b\\c.exe") << "a backslash is part of a Linux name";
#endif
}

TEST(ProfileString, KeepsOtherEntriesAndAddsNewOnesInPlace) {
  TempDir dir;
  const UnicodeString ini = dir.File("desktop.ini");
  WriteFile(dir.Path("desktop.ini"), "[.ShellClassInfo]\r\nIconFile=old\r\nExtra=keep\r\n\r\n[Other]\r\nA=1\r\n");
  // The section does not exist, so it is added at the end of the file; an empty value still writes
  // its key, as "Mode=".
  platform::WritePrivateProfileStringW(u"ViewState", u"Mode", u"", ini);
  // Section and key are found whatever their case. The section line keeps its old spelling, while
  // the entry is rewritten with the key as given here.
  platform::WritePrivateProfileStringW(u".shellclassinfo", u"iconfile", u"/opt/\u0160emko.exe", ini);
  platform::WritePrivateProfileStringW(u".ShellClassInfo", u"InfoTip", u"tip", ini);
  // The file holds UTF-8: U+0160 becomes the bytes C5 A0. The literal is split after \xA0 because
  // the "e" that follows is a hex digit and would be read into the escape.
  EXPECT_EQ(ReadFile(dir.Path("desktop.ini")),
            "[.ShellClassInfo]\r\niconfile=/opt/\xC5\xA0" "emko.exe\r\nExtra=keep\r\nInfoTip=tip\r\n\r\n"
            "[Other]\r\nA=1\r\n[ViewState]\r\nMode=\r\n");
  EXPECT_EQ(platform::GetPrivateProfileStringW(u"other", u"a", u"?", ini), u"1");
  EXPECT_EQ(platform::GetPrivateProfileStringW(u"Other", u"B", u"?", ini), u"?");
}

TEST(SafeFileWriter, ReplacesOnlyOnCommit) {
  TempDir dir;
  WriteFile(dir.Path("f"), "old");
  {
    TSafeFileWriter w(dir.File("f"));
    w.Write("new!", 4);
    EXPECT_EQ(ReadFile(dir.Path("f")), "old");
  }  // dropped without Commit
  EXPECT_EQ(ReadFile(dir.Path("f")), "old");
  // The one entry is f itself: the dropped writer left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  TSafeFileWriter w(dir.File("f"));
  w.Write("new!", 4);
  w.Commit();
  EXPECT_EQ(ReadFile(dir.Path("f")), "new!");
  try {
    TSafeFileWriter bad(dir.File("no/such/folder/f"));
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind(u"Cannot create file \"" + dir.File("no/such/folder/f") + u"\". ", 0), 0u);
  }
}

// Whether the system knows the handle as an open one.
bool IsOpenHandle(TNativeHandle handle) {
#if defined(_WIN32)
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
#else
  return ::fcntl(handle, F_GETFD) != -1;
#endif
}

// A handle is closed exactly once: by the last owner, by an assignment over
// it, or by Close; a moved-from handle owns nothing.
TEST(FileHandle, ClosesItsDescriptorOnceWhateverPathItTakes) {
  TempDir dir;
  WriteFile(dir.Path("f"), "x");
  auto isOpen = IsOpenHandle;
  TNativeHandle fd = kNoNativeHandle;
  {
    TFileHandle first = TFileHandle::Open(dir.File("f"), TFileAccess::Read, TFileOpening::Existing);
    fd = first.Native();
    ASSERT_TRUE(isOpen(fd));
    TFileHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Native(), fd);
    // Moves back into a handle that was emptied, so the assignment has nothing to close; first
    // then outlives second and closes the descriptor at the end of the block.
    first = std::move(second);
    EXPECT_TRUE(isOpen(fd)) << "a move is no close";
  }
  EXPECT_FALSE(isOpen(fd)) << "the last owner closes it";

  TFileHandle assigned = TFileHandle::Open(dir.File("f"), TFileAccess::Read, TFileOpening::Existing);
  fd = assigned.Native();
  // The new file is opened before the old descriptor is closed, so it cannot get the same number,
  // and the check below cannot mistake one for the other.
  assigned = TFileHandle::Open(dir.File("f"), TFileAccess::Read, TFileOpening::Existing);
  EXPECT_FALSE(isOpen(fd)) << "an assignment closes the descriptor it replaces";
  EXPECT_TRUE(assigned.Close());
  EXPECT_FALSE(assigned.IsOpen());
  EXPECT_TRUE(assigned.Close()) << "closing twice is harmless";
}

// Each failure comes back with the system's reason, for the caller's own
// message.
TEST(FileHandle, AnswersEachFailureWithTheSystemsReason) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("folder"));
  WriteFile(dir.Path("f"), "x");
  int error = 0;
#if defined(_WIN32)
  // Windows tells a missing folder on the way from a missing file, and
  // refuses a write on a handle opened to read as access it did not get.
  constexpr int kMissingFolder = ERROR_PATH_NOT_FOUND, kWriteOnReadHandle = ERROR_ACCESS_DENIED;
#else
  constexpr int kMissingFolder = ENOENT, kWriteOnReadHandle = EBADF;
#endif
  EXPECT_FALSE(TFileHandle::Open(dir.File("missing"), TFileAccess::Read, TFileOpening::Existing, &error).IsOpen());
  EXPECT_EQ(error, kErrNotFound);
  EXPECT_FALSE(
      TFileHandle::Open(dir.File("no/f"), TFileAccess::ReadWrite, TFileOpening::CreateOrTruncate, &error).IsOpen());
  EXPECT_EQ(error, kMissingFolder);

  const TFileHandle folder = TFileHandle::Open(dir.File("folder"), TFileAccess::Read, TFileOpening::Existing);
  std::string content;
  EXPECT_FALSE(folder.ReadToEnd(content, &error));
  EXPECT_EQ(error, kErrIsFolder);
  TWholeFileFailure failure;
  EXPECT_FALSE(ReadWholeFile(dir.File("folder"), content, failure));
  EXPECT_TRUE(failure.AtOpening);
  EXPECT_EQ(failure.Error, kErrIsFolder);
  const TFileHandle readOnly = TFileHandle::Open(dir.File("f"), TFileAccess::Read, TFileOpening::Existing);
  EXPECT_FALSE(readOnly.WriteAll("y", 1, &error));
  EXPECT_EQ(error, kWriteOnReadHandle);
  EXPECT_EQ(ReadFile(dir.Path("f")), "x");

  // A handle without a file says so, and never reaches another object.
  const TFileHandle none;
  // Asks for no bytes and still gets -1: the missing handle is noticed before the count matters.
  // content[0] is valid even when the string is empty, as it then names the closing zero.
  EXPECT_EQ(none.Read(&content[0], 0, &error), -1);
  EXPECT_EQ(error, kErrBadHandle);
  TEntryInfo info;
  EXPECT_FALSE(none.Info(info, &error));
  EXPECT_EQ(error, kErrBadHandle);
}

// Whole files arrive whole, across the reader's chunks; a created file is
// emptied first and its permissions can be made a program's.
TEST(FileHandle, WritesAndReadsWholeFilesAcrossChunks) {
  TempDir dir;
  // Longer than the new content of 200001 bytes: without the truncation the end would stay at
  // 300000, and the Seek below would show it.
  WriteFile(dir.Path("f"), std::string(300000, 'o'));
  std::string bytes(200001, '\0');
  // The pattern repeats after 251 bytes, a prime: 0, 138, 25 and so on. A chunk lost, doubled or
  // moved by a length that is no multiple of 251 then changes the content.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  const TFileHandle file = TFileHandle::Open(dir.File("f"), TFileAccess::ReadWrite, TFileOpening::CreateOrTruncate);
  ASSERT_TRUE(file.WriteAll(bytes.data(), bytes.size()));
  EXPECT_EQ(file.Seek(0, TFileSeekFrom::End), static_cast<int64_t>(bytes.size()));
  // Reading starts at the current position, which is the end until this call.
  ASSERT_EQ(file.Seek(0, TFileSeekFrom::Begin), 0);
  // ReadToEnd appends to the string and keeps what it holds.
  std::string content = "kept:";
  ASSERT_TRUE(file.ReadToEnd(content));
  EXPECT_EQ(content, "kept:" + bytes);

  EXPECT_FALSE(PathInfo(dir.File("f")).Executable);
  ASSERT_TRUE(file.AllowExecution());
  const TEntryInfo info = PathInfo(dir.File("f"));
  EXPECT_EQ(info.Kind, TEntryInfo::ekFile);
  EXPECT_EQ(info.LinkCount, 1u);
#if defined(_WIN32)
  // Windows runs a file by its name: permissions change nothing.
  EXPECT_FALSE(info.Executable);
  for (const char* name : {"p.exe", "P.CMD", "p.bat", "p.com"}) {
    WriteFile(dir.Path(name), "MZ");
    EXPECT_TRUE(PathInfo(dir.File(name)).Executable) << name;
  }
  WriteFile(dir.Path("p.exe.txt"), "MZ");
  EXPECT_FALSE(PathInfo(dir.File("p.exe.txt")).Executable);
  EXPECT_EQ(PathInfo(dir.File("")).Kind, TEntryInfo::ekFolder);
#else
  EXPECT_TRUE(info.Executable);
#endif
  EXPECT_EQ(PathInfo(dir.File("missing")).Kind, TEntryInfo::ekNone);
}

// The launchers of the Linux desktop (.desktop files) and the search of
// PATH for Wine: Linux's alone (Windows has shortcuts).
#if !defined(_WIN32)
// Each kind of target gets the Exec line and icon that can start it; the
// working folder is the launcher's Path whatever the kind.
TEST(DesktopLauncher, ExecAndIconFollowWhatTheTargetIs) {
  TempDir dir;
  // The length is given because the array holds a zero byte, at which a plain C string would end.
  // The name has no extension, so the content alone marks it as a Windows program.
  WriteFile(dir.Path("Nadgradnja"), std::string("MZ\x90\x00", 4) + "the rest of a Windows program");
  WriteFile(dir.Path("native"), "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(dir.Path("native"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  WriteFile(dir.Path("Lumar.chm"), "ITSF");
  // Two near misses: neither a name that begins with MZ nor content that begins with Mz may make a
  // file a program.
  WriteFile(dir.Path("MZ-notes.txt"), "Mz is not the mark");
  const std::string folder = dir.path().string() + "/";
  struct Case {
    const char* target;  // in the folder; a missing one is judged by its name
    std::string exec;
    const char* icon;
  } cases[] = {
      {"Missing.exe", "wine \"" + folder + "Missing.exe\"", "application-x-ms-dos-executable"},
      {"SHEMKO.EXE", "wine \"" + folder + "SHEMKO.EXE\"", "application-x-ms-dos-executable"},
      {"Nadgradnja", "wine \"" + folder + "Nadgradnja\"", "application-x-ms-dos-executable"},
      {"Lumar.chm", "xdg-open \"" + folder + "Lumar.chm\"", "x-office-document"},
      {"MZ-notes.txt", "xdg-open \"" + folder + "MZ-notes.txt\"", "x-office-document"},
      {"missing", "xdg-open \"" + folder + "missing\"", "x-office-document"},
      {"native", "\"" + folder + "native\"", "application-x-executable"},
  };
  for (const Case& c : cases) {
    const UnicodeString target = dir.File(c.target);
    ASSERT_TRUE(SaveDesktopLauncher(dir.File("link.desktop"), u"Lumarija", target, dir.File(""))) << c.target;
    EXPECT_EQ(ReadFile(dir.Path("link.desktop")), "[Desktop Entry]\nType=Application\nName=Lumarija\nExec=" + c.exec +
                                                       "\nPath=" + folder + "\nIcon=" + c.icon + "\n")
        << c.target;
  }
}

TEST(DesktopLauncher, WritesAnExecutableLauncherWithItsReservedCharactersEscaped) {
  TempDir dir;
  WriteFile(dir.Path("Lumarija.desktop"), "stale");
  ASSERT_TRUE(SaveDesktopLauncher(dir.File("Lumarija.desktop"), u"Lumarija", u"/opt/QX sistemi/Lumar/Lumar.exe",
                                  u"/opt/QX sistemi/Lumar/"));
  struct stat st;
  ASSERT_EQ(stat(dir.Path("Lumarija.desktop").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  // In the file a backslash of the Exec value is doubled once more.
  ASSERT_TRUE(SaveDesktopLauncher(dir.File("Lumarija.desktop"), u"Lumarija", u"/a\\b.exe", u"/"));
  // One backslash in the path becomes two by the Exec quoting and four in the file; the C++
  // literal needs eight to say so.
  EXPECT_NE(ReadFile(dir.Path("Lumarija.desktop")).find("Exec=wine \"/a\\\\\\\\b.exe\"\n"), std::string::npos);
  // Shows the quoting alone, without the file's second doubling: quote and dollar get a backslash,
  // and a percent sign is doubled because it would begin a field code.
  EXPECT_EQ(DesktopExecQuote(u"/a\"b$c%d"), u"\"/a\\\"b\\$c%%d\"");
  EXPECT_FALSE(SaveDesktopLauncher(dir.File("missing/x.desktop"), u"x", u"/x", u"/"));
}

// Sets PATH for the scope.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    // Copied at once, since the setenv that follows may invalidate the pointer from getenv.
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    // old_ is empty when PATH was not set; the variable is then removed again, not left with an
    // empty value.
    if (old_.empty()) unsetenv("PATH");
    else setenv("PATH", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

TEST(DesktopLauncher, WineIsFoundOnlyAsAnExecutableFileInAnAbsoluteFolderOfPath) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("plain"));
  std::filesystem::create_directories(dir.Path("bin"));
  // A folder named wine, which permission bits alone could mistake for a program: folders normally
  // have execute permission.
  std::filesystem::create_directories(dir.Path("folder/wine"));
  WriteFile(dir.Path("plain/wine"), "not executable");
  WriteFile(dir.Path("bin/wine"), "#!/bin/sh\n");
  std::filesystem::permissions(dir.Path("bin/wine"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const std::string plain = dir.Path("plain").string(), bin = dir.Path("bin").string();
  {
    // Besides the two folders the value holds an empty entry, from the double colon, and a
    // relative one.
    ScopedPath path(plain + ":" + dir.Path("folder").string() + "::relative");
    EXPECT_FALSE(IsWineOnPath()) << "a file without execute permission, a folder, no relative entry";
  }
  {
    // The plain file earlier in PATH does not stop the search, and the slash after bin is not
    // doubled in the path found.
    ScopedPath path(plain + ":" + bin + "/");
    EXPECT_TRUE(IsWineOnPath());
    EXPECT_EQ(FindProgramOnPath(u"wine"), dir.File("bin/wine"));
  }
  {
    // A relative entry depends on where a launcher is started from.
    std::error_code ec;
    const auto here = std::filesystem::current_path();
    // From here "bin" would lead to the executable made above, so the refusal comes from the entry
    // being relative, not from a missing file.
    std::filesystem::current_path(dir.path());
    ScopedPath path("bin");
    EXPECT_FALSE(IsWineOnPath());
    // The working folder belongs to the process and would carry over into later tests; this form
    // takes an error code, so a failure does not throw.
    std::filesystem::current_path(here, ec);
  }
}
#endif

}  // namespace
