// The folder handle and the safe writer below it: links planted below an
// open folder are never followed, neither to open a folder, nor to read,
// write, delete, rename or change attributes; a file with other names
// (hard links) is replaced, never changed in place. The folder's list of
// hidden files follows the hidden attribute of its entries.
//
// The tests with links run on Linux only: Wine cannot make a reparse point
// (CreateSymbolicLinkW is a stub there) and follows the links of the Linux
// file system below it as if they were not there.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "SystemFacts.h"
#include "TestSupport.h"
#include "core/SysErrorCodes.h"
#include "files/HiddenList.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/ProfileString.h"
#include "files/SafeFile.h"

namespace fs = std::filesystem;
using testsupport::kNewFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::UnderWine;
using testsupport::WriteFile;

namespace {

// A folder with a sentinel folder and file outside "inside"; on Linux,
// links to them planted inside.
class FolderHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.Path("inside"));
    fs::create_directories(dir_.Path("outside") / "sub");
    WriteFile(dir_.Path("outside") / "secret.ico", "secret");
    WriteFile(dir_.Path("outside") / "sub" / "x", "x");
#if !defined(_WIN32)
    fs::create_directory_symlink(dir_.Path("outside"), dir_.Path("inside/Lumar"));
    fs::create_symlink(dir_.Path("outside/secret.ico"), dir_.Path("inside/link.ico"));
#endif
  }

  TFolderHandle Inside() const { return TFolderHandle::Open(dir_.File("inside")); }
  std::string Secret() const { return ReadFile(dir_.Path("outside") / "secret.ico"); }
  // The path of an entry below the temporary folder, by its parts, as the
  // platform writes it.
  UnicodeString Native(std::initializer_list<const char*> parts) const {
    UnicodeString path = dir_.File("");
    for (const char* part : parts) path = IncludeTrailingPathDelimiter(path) + Utf8ToString(part);
    return path;
  }

  TempDir dir_;
};

// Names of one entry only: nothing reaches beyond the folder, whatever the
// system reads as a separator. Real folders open, and are made when asked.
TEST_F(FolderHandleTest, OpensAndMakesFoldersByNamesOfOneEntryOnly) {
  const TFolderHandle inside = Inside();
  std::vector<const char16_t*> wrong = {u"..", u".", u"", u"a/b"};
#if defined(_WIN32)
  for (const char16_t* name : {u"a\\b", u"C:", u"a:stream", u"..\\outside"}) wrong.push_back(name);
#endif
  const auto entries = [&] { return std::distance(fs::directory_iterator(dir_.Path("inside")), {}); };
  const auto before = entries();
  for (const char16_t* name : wrong) {
    EXPECT_THROW(inside.OpenFolder(name, true), EFileSystemError) << StringToUtf8(name);
    EXPECT_THROW({ TSafeFileWriter writer(inside, name); }, EFCreateError) << StringToUtf8(name);
  }
  EXPECT_EQ(entries(), before) << "nothing was made";

  const TFolderHandle made = inside.OpenFolders({u"Prg", u"Sub"}, true);
  EXPECT_TRUE(fs::is_directory(dir_.Path("inside") / "Prg" / "Sub"));
  EXPECT_EQ(made.Path(), Native({"inside", "Prg", "Sub"}));
  EXPECT_EQ(made.PathOf(u"x.ini"), Native({"inside", "Prg", "Sub", "x.ini"}));
  EXPECT_EQ(inside.OpenFolder(u"Prg").Entry(u"Sub").Kind, TEntryInfo::ekFolder) << "made once, then opened";
  WriteFile(dir_.Path("inside") / "file", "");
  try {
    inside.OpenFolder(u"file");
    ADD_FAILURE() << "a file was opened as a folder";
  } catch (const EFileSystemError& e) {
    EXPECT_EQ(e.Reason(), SysErrorMessage(kErrNotFolder));
  }
  try {
    TFolderHandle::Open(dir_.File("missing"));
    ADD_FAILURE() << "a missing folder was opened";
  } catch (const EFileSystemError& e) {
    EXPECT_EQ(e.Path(), dir_.File("missing"));
  }
}

// Plain entries are read, listed, renamed and removed in their folder; the
// errors carry the system's reason.
TEST_F(FolderHandleTest, EntriesAreReadListedRenamedAndRemoved) {
  const TFolderHandle inside = Inside();
  WriteFile(dir_.Path("inside") / "plain.ini", "a=1");
  WriteFile(dir_.Path("inside") / "b.fs", "b");
  fs::create_directory(dir_.Path("inside") / "c.fs");
  std::string content;
  ASSERT_TRUE(inside.ReadFile(u"plain.ini", content, 1 << 20));
  EXPECT_EQ(content, "a=1");
  EXPECT_THROW(inside.ReadFile(u"plain.ini", content, 2), EFileSystemError) << "larger than allowed";
  EXPECT_FALSE(inside.ReadFile(u"missing", content, 1 << 20));
  EXPECT_FALSE(inside.ReadFile(u"c.fs", content, 1 << 20)) << "a folder is no file to read";

  const std::vector<TSearchEntry> forms = inside.List(u"*.FS");
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].Name, u"b.fs");
  EXPECT_EQ(forms[0].Attr, kNewFile);
  EXPECT_EQ(forms[1].Attr, faDirectory);
  EXPECT_EQ(inside.Entry(u"b.fs").Kind, TEntryInfo::ekFile);
  EXPECT_EQ(inside.Entry(u"c.fs").Kind, TEntryInfo::ekFolder);
  EXPECT_EQ(inside.Entry(u"missing").Kind, TEntryInfo::ekNone);

  ASSERT_TRUE(inside.Rename(u"b.fs", u"plain.ini")) << "an existing name is replaced";
  EXPECT_EQ(ReadFile(dir_.Path("inside") / "plain.ini"), "b");
  ASSERT_TRUE(inside.Remove(u"plain.ini"));
  EXPECT_FALSE(fs::exists(dir_.Path("inside") / "plain.ini"));
  int error = 0;
  EXPECT_FALSE(inside.Remove(u"missing", &error));
  EXPECT_EQ(error, kErrNotFound);
  EXPECT_FALSE(inside.Remove(u"c.fs", &error)) << "a folder is not removed";
  EXPECT_TRUE(fs::is_directory(dir_.Path("inside") / "c.fs"));
  EXPECT_FALSE(inside.Rename(u"missing", u"x", &error));
  EXPECT_EQ(error, kErrNotFound);
  WriteFile(dir_.Path("inside") / "d", "d");
  EXPECT_FALSE(inside.Rename(u"d", u"c.fs", &error));
  EXPECT_EQ(error, kErrIsFolder);
  EXPECT_EQ(ReadFile(dir_.Path("inside") / "d"), "d");
}

#if !defined(_WIN32)
TEST_F(FolderHandleTest, ALinkWhereAFolderIsNeededIsAnErrorThatSaysSo) {
  const TFolderHandle inside = Inside();
  for (bool create : {false, true}) {
    try {
      inside.OpenFolder(u"Lumar", create);
      ADD_FAILURE() << "a link was followed, create " << create;
    } catch (const EFileSystemError& e) {
      EXPECT_EQ(e.Path(), dir_.File("inside/Lumar"));
      EXPECT_EQ(e.Reason(), SLinkNotFollowed);
    }
  }
  EXPECT_THROW(inside.OpenFolders({u"Lumar", u"sub"}), EFileSystemError);
  EXPECT_THROW(inside.OpenFolder(u"link.ico"), EFileSystemError);
  EXPECT_THROW(inside.OpenFolder(u".."), EFileSystemError) << "one entry, never a way up";
  EXPECT_THROW(inside.OpenFolder(u"a/b", true), EFileSystemError);
  EXPECT_FALSE(fs::exists(dir_.Path("inside/a")));

  // A real folder opens, and is made when asked; the folder named by its
  // path may itself be a link.
  const TFolderHandle made = inside.OpenFolders({u"Prg", u"Sub"}, true);
  EXPECT_TRUE(fs::is_directory(dir_.Path("inside/Prg/Sub")));
  EXPECT_EQ(made.Path(), dir_.File("inside/Prg/Sub"));
  EXPECT_EQ(TFolderHandle::Open(dir_.File("inside/Lumar")).Entry(u"secret.ico").Kind, TEntryInfo::ekFile);
  EXPECT_THROW(TFolderHandle::Open(dir_.File("missing")), EFileSystemError);
}

TEST_F(FolderHandleTest, EntriesAreReadRemovedAndRenamedAsThemselves) {
  const TFolderHandle inside = Inside();
  EXPECT_EQ(inside.Entry(u"link.ico").Kind, TEntryInfo::ekLink);
  EXPECT_EQ(inside.Entry(u"Lumar").Kind, TEntryInfo::ekLink);
  EXPECT_EQ(inside.Entry(u"missing").Kind, TEntryInfo::ekNone);

  std::string content;
  EXPECT_FALSE(inside.ReadFile(u"link.ico", content, 1 << 20)) << "a link is not read through";
  WriteFile(dir_.Path("inside/plain.ini"), "a=1");
  ASSERT_TRUE(inside.ReadFile(u"plain.ini", content, 1 << 20));
  EXPECT_EQ(content, "a=1");
  EXPECT_THROW(inside.ReadFile(u"plain.ini", content, 2), EFileSystemError) << "larger than allowed";

  // The listing shows a link as a link, never what it points to.
  const std::vector<TSearchEntry> icons = inside.List(u"*.ico");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].Attr, faSymLink);

  ASSERT_TRUE(inside.Rename(u"link.ico", u"renamed.ico"));
  EXPECT_TRUE(fs::is_symlink(dir_.Path("inside/renamed.ico")));
  ASSERT_TRUE(inside.Remove(u"renamed.ico"));
  ASSERT_TRUE(inside.Remove(u"Lumar"));
  EXPECT_EQ(Secret(), "secret");
  EXPECT_TRUE(fs::exists(dir_.Path("outside/sub/x")));
  int error = 0;
  EXPECT_FALSE(inside.Remove(u"missing", &error));
  EXPECT_EQ(error, ENOENT);
}

TEST_F(FolderHandleTest, AttributesChangeNeverThroughALink) {
  const TFolderHandle inside = Inside();
  EXPECT_THROW(inside.SetEntryAttributes(u"link.ico", faHidden), EFileSystemError);
  EXPECT_EQ(FileGetAttr(dir_.File("outside/secret.ico")), 0u);
}
#endif

TEST_F(FolderHandleTest, AttributesChangeOnlyOnTheEntryItselfAndNeverThroughAnotherName) {
  const TFolderHandle inside = Inside();
  fs::create_hard_link(dir_.Path("outside") / "secret.ico", dir_.Path("inside") / "hard.ico");
  EXPECT_EQ(inside.Entry(u"hard.ico").LinkCount, 2u);
  EXPECT_THROW(inside.SetEntryAttributes(u"hard.ico", faReadOnly), EFileSystemError);
  EXPECT_EQ(FileGetAttr(Native({"outside", "secret.ico"})), kNewFile);

  WriteFile(dir_.Path("inside") / "own.ini", "x");
  inside.SetEntryAttributes(u"own.ini", faHidden | faSysFile);
  uint32_t attrs = 0;
  ASSERT_TRUE(inside.TryEntryAttributes(u"own.ini", attrs));
  EXPECT_EQ(attrs, faHidden | faSysFile | kNewFile);
  inside.SetEntryAttributes(u"own.ini", faReadOnly);
  EXPECT_EQ(FileGetAttr(Native({"inside", "own.ini"})), faReadOnly | kNewFile);
  inside.SetEntryAttributes(u"own.ini", 0);
  EXPECT_EQ(FileGetAttr(Native({"inside", "own.ini"})), kNewFile) << "read-only is taken off as well";
  EXPECT_FALSE(inside.TryEntryAttributes(u"missing", attrs));

  const TFolderHandle prg = inside.OpenFolder(u"Prg", true);
  prg.SetAttributes(faReadOnly | faSysFile);
  const uint32_t readOnly = UnderWine() ? 0 : faReadOnly;
  EXPECT_EQ(prg.Attributes(), faDirectory | readOnly | faSysFile);
  inside.SetEntryAttributes(u"Prg", faHidden);
  EXPECT_EQ(prg.Attributes(), faDirectory | faHidden);
}

// A file with other names keeps its content and attributes under them: the
// writer gives the name a new file.
TEST_F(FolderHandleTest, TheWriterReplacesAHardLinkAndLeavesItsFileAlone) {
  const TFolderHandle inside = Inside();
  fs::create_hard_link(dir_.Path("outside") / "secret.ico", dir_.Path("inside") / "hard.ico");
  FileSetAttr(Native({"outside", "secret.ico"}), faHidden);
  TSafeFileWriter writer(inside, u"hard.ico", TSafeFileWriter::NoSync);
  writer.Write("new", 3);
  writer.SetAttributes(faSysFile);
  writer.Commit();
  EXPECT_EQ(ReadFile(dir_.Path("inside") / "hard.ico"), "new");
  EXPECT_EQ(FileGetAttr(Native({"inside", "hard.ico"})), faSysFile | kNewFile);
  EXPECT_EQ(Secret(), "secret");
  EXPECT_EQ(FileGetAttr(Native({"outside", "secret.ico"})), faHidden | kNewFile);
  EXPECT_EQ(fs::hard_link_count(dir_.Path("outside") / "secret.ico"), 1u);
}

#if !defined(_WIN32)
TEST_F(FolderHandleTest, TheWriterReplacesALinkOrAHardLinkAndLeavesTheirFilesAlone) {
  const TFolderHandle inside = Inside();
  ASSERT_EQ(::link(dir_.Path("outside/secret.ico").c_str(), dir_.Path("inside/hard.ico").c_str()), 0);
  FileSetAttr(dir_.File("outside/secret.ico"), faReadOnly | faHidden);
  for (const char16_t* name : {u"link.ico", u"hard.ico"}) {
    TSafeFileWriter writer(inside, name, TSafeFileWriter::NoSync);
    writer.Write("new", 3);
    writer.SetAttributes(faSysFile);
    writer.Commit();
    const fs::path written = dir_.path() / "inside" / StringToUtf8(name);
    EXPECT_FALSE(fs::is_symlink(written));
    EXPECT_EQ(ReadFile(written), "new");
    EXPECT_EQ(FileGetAttr(Utf8ToString(written.string())), faSysFile);
  }
  EXPECT_EQ(Secret(), "secret");
  EXPECT_EQ(FileGetAttr(dir_.File("outside/secret.ico")), faReadOnly | faHidden);
  EXPECT_EQ(fs::hard_link_count(dir_.Path("outside/secret.ico")), 1u);

  // The settings writer replaces a link in place of its file, without
  // reading what it points to.
  platform::WritePrivateProfileStringW(u"S", u"k", u"v", inside, u"Lumar");
  EXPECT_EQ(ReadFile(dir_.Path("inside/Lumar")), "[S]\r\nk=v\r\n");
  EXPECT_TRUE(fs::exists(dir_.Path("outside/sub/x")));
}
#endif

TEST_F(FolderHandleTest, ANameThatCannotBeTakenKeepsTheOldFileAndMayBeTriedAgain) {
  const TFolderHandle inside = Inside();
  fs::create_directory(dir_.Path("inside") / "taken");
  {
    TSafeFileWriter writer(inside, u"taken", TSafeFileWriter::NoSync);
    writer.Write("new", 3);
    int error = 0;
    EXPECT_FALSE(writer.TryCommit(&error));
    EXPECT_EQ(error, kErrIsFolder);
    fs::remove(dir_.Path("inside") / "taken");
    EXPECT_TRUE(writer.TryCommit());
  }
  EXPECT_EQ(ReadFile(dir_.Path("inside") / "taken"), "new");
  {
    TSafeFileWriter dropped(inside, u"taken", TSafeFileWriter::NoSync);
    dropped.Write("newer", 5);
  }
  EXPECT_EQ(ReadFile(dir_.Path("inside") / "taken"), "new");
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir_.Path("inside"))) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0u) << "no temporary file is left";
}

#if defined(_WIN32)
// Every entry is reached by its name taken literally: a name that Windows
// would read as a device ("NUL", "CON") is a file of the folder like any
// other.
TEST_F(FolderHandleTest, ANameThatWindowsReadsAsADeviceIsAFileOfTheFolder) {
  const TFolderHandle inside = Inside();
  for (const char16_t* name : {u"NUL", u"con.txt"}) {
    {
      TSafeFileWriter writer(inside, name, TSafeFileWriter::NoSync);
      writer.Write("kept", 4);
      writer.Commit();
    }
    std::string content;
    ASSERT_TRUE(inside.ReadFile(name, content, 100)) << StringToUtf8(name);
    EXPECT_EQ(content, "kept");
    EXPECT_EQ(inside.Entry(name).Kind, TEntryInfo::ekFile);
    EXPECT_TRUE(inside.Remove(name));
    EXPECT_EQ(inside.Entry(name).Kind, TEntryInfo::ekNone);
  }
}

// A folder is the user's own when the user owns it and its access list
// lets nobody else make, rename or delete entries in it.
TEST_F(FolderHandleTest, OthersMayWriteWhenTheFoldersAccessListLetsThem) {
  EXPECT_TRUE(Inside().OwnedByCurrentUser());
  EXPECT_FALSE(Inside().OthersMayWrite()) << "a folder below the user's temporary folder";
  const std::wstring path = dir_.Path("inside").wstring();
  PACL list = nullptr, widened = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                  nullptr, &descriptor),
            DWORD{ERROR_SUCCESS});
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof everyone;
  ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
  EXPLICIT_ACCESS_W grant{};
  grant.grfAccessPermissions = FILE_ADD_FILE;
  grant.grfAccessMode = GRANT_ACCESS;
  grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  grant.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
  ASSERT_EQ(SetEntriesInAclW(1, &grant, list, &widened), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, widened, nullptr),
            DWORD{ERROR_SUCCESS});
  LocalFree(widened);
  LocalFree(descriptor);
  EXPECT_TRUE(Inside().OthersMayWrite());
  EXPECT_TRUE(Inside().OwnedByCurrentUser());
}

// While a folder handle lives, its folder stays where it is, so that the
// path that names an entry below it keeps naming an entry of that folder.
TEST_F(FolderHandleTest, AnOpenFolderCannotBeRenamedAway) {
  const std::wstring inside = dir_.Path("inside").wstring(), moved = dir_.Path("moved").wstring();
  {
    const TFolderHandle folder = Inside();
    EXPECT_FALSE(MoveFileExW(inside.c_str(), moved.c_str(), 0));
    TSafeFileWriter writer(folder, u"f", TSafeFileWriter::NoSync);
    writer.Write("x", 1);
    writer.Commit();
    EXPECT_EQ(ReadFile(dir_.Path("inside") / "f"), "x");
  }
  EXPECT_TRUE(MoveFileExW(inside.c_str(), moved.c_str(), 0)) << "free once the handle is gone";
}
#else
// The list of hidden files that file managers read (".hidden") follows the
// hidden attribute on every path that sets it, keeps the lines it does not
// manage, and is itself only ever replaced, never written through.
class HiddenListTest : public ::testing::Test {
 protected:
  std::string List() const {
    return fs::exists(dir_.Path(".hidden")) ? ReadFile(dir_.Path(".hidden")) : std::string("<none>");
  }
  TFolderHandle Folder() const { return TFolderHandle::Open(dir_.File("")); }

  TempDir dir_;
};

TEST_F(HiddenListTest, EachWayOfSettingAttributesListsAHiddenNameOnceAndTakesItOffWhenCleared) {
  const TFolderHandle folder = Folder();
  struct Way {
    const char* what;
    std::function<void(const std::string& name, uint32_t attrs)> set;
  };
  const Way ways[] = {
      {"FileSetAttr", [&](const std::string& name, uint32_t attrs) { FileSetAttr(dir_.File(name), attrs); }},
      {"SetEntryAttributes",
       [&](const std::string& name, uint32_t attrs) { folder.SetEntryAttributes(Utf8ToString(name), attrs); }},
      {"the safe writer",
       [&](const std::string& name, uint32_t attrs) {
         TSafeFileWriter writer(folder, Utf8ToString(name), TSafeFileWriter::NoSync);
         writer.Write("new", 3);
         if (attrs != 0) writer.SetAttributes(attrs);
         writer.Commit();
       }},
  };
  WriteFile(dir_.Path(".hidden"), "Thumbs.db\r\n\nkept");  // lines of someone else's
  for (const Way& way : ways) {
    WriteFile(dir_.Path("desktop.ini"), "x");
    way.set("desktop.ini", faHidden | faSysFile);
    EXPECT_EQ(List(), "Thumbs.db\r\n\nkept\ndesktop.ini\n") << way.what;
    way.set("desktop.ini", faHidden | faSysFile | faReadOnly);
    EXPECT_EQ(List(), "Thumbs.db\r\n\nkept\ndesktop.ini\n") << way.what << ": no second line";
    EXPECT_EQ(FileGetAttr(dir_.File("desktop.ini")), faHidden | faSysFile | faReadOnly) << way.what;
    way.set("desktop.ini", faSysFile);
    EXPECT_EQ(List(), "Thumbs.db\r\n\nkept\n") << way.what;
    EXPECT_EQ(FileGetAttr(dir_.File("desktop.ini")), faSysFile) << way.what;
    fs::remove(dir_.Path("desktop.ini"));
  }
  uint32_t attrs = 0;
  ASSERT_TRUE(folder.TryEntryAttributes(u".hidden", attrs));
  EXPECT_EQ(attrs, faHidden) << "the list is hidden itself, so that clean-ups leave it";

  // A folder is listed in the folder that holds it; a folder changing its
  // own attributes knows of no such folder.
  fs::create_directory(dir_.Path("Sub"));
  folder.SetEntryAttributes(u"Sub", faHidden);
  EXPECT_EQ(List(), "Thumbs.db\r\n\nkept\nSub\n");
  const TFolderHandle sub = folder.OpenFolder(u"Sub");
  sub.SetAttributes(0);
  EXPECT_EQ(List(), "Thumbs.db\r\n\nkept\nSub\n");
  sub.SetAttributes(faHidden);
  EXPECT_FALSE(fs::exists(dir_.Path("Sub/.hidden")));

  // A name that begins with "." is hidden by its name.
  WriteFile(dir_.Path(".profile"), "");
  FileSetAttr(dir_.File(".profile"), faHidden);
  EXPECT_EQ(List(), "Thumbs.db\r\n\nkept\nSub\n");
}

TEST_F(HiddenListTest, AListWithoutNamesGoesAndAWriterThatReplacesAHiddenFileTakesItsLineOff) {
  const TFolderHandle folder = Folder();
  WriteFile(dir_.Path("a.fs"), "old");
  FileSetAttr(dir_.File("a.fs"), faHidden);
  EXPECT_EQ(List(), "a.fs\n");
  {
    // A new version without attributes: the line goes once it bears the
    // name, and with it the list that has no other.
    TSafeFileWriter writer(folder, u"a.fs", TSafeFileWriter::NoSync);
    writer.Write("new", 3);
    writer.Finish();
    EXPECT_EQ(List(), "a.fs\n") << "the old file is still hidden";
    writer.Commit();
  }
  EXPECT_EQ(List(), "<none>");
  EXPECT_EQ(FileGetAttr(dir_.File("a.fs")), 0u);
  FileSetAttr(dir_.File("a.fs"), 0);
  EXPECT_EQ(List(), "<none>") << "no list is made for a name that is not hidden";
}

TEST_F(HiddenListTest, ANameTheWriterCannotTakeLeavesNoLineAndGetsItWhenItIsTaken) {
  const TFolderHandle folder = Folder();
  fs::create_directory(dir_.Path("desktop.ini"));
  TSafeFileWriter writer(folder, u"desktop.ini", TSafeFileWriter::NoSync);
  writer.Write("[x]", 3);
  writer.SetAttributes(faHidden | faSysFile);
  int error = 0;
  EXPECT_FALSE(writer.TryCommit(&error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(List(), "<none>") << "the line added before the rename was taken back";
  fs::remove(dir_.Path("desktop.ini"));
  EXPECT_TRUE(writer.TryCommit());
  EXPECT_EQ(List(), "desktop.ini\n");
  EXPECT_EQ(FileGetAttr(dir_.File("desktop.ini")), faHidden | faSysFile);
}

// The order that an interruption cannot turn against the user: while the
// change happens, the name is listed both when it is being hidden and when
// it is being shown; a change that fails takes back only a line it added.
TEST_F(HiddenListTest, TheNameIsListedWhileAnEntryIsBeingHiddenOrShown) {
  const TFolderHandle folder = Folder();
  std::string during;
  auto change = [&](bool done) {
    return [&, done] {
      during = List();
      return done;
    };
  };
  EXPECT_TRUE(ChangeWithHiddenList(folder, u"a.fs", true, change(true)));
  EXPECT_EQ(during, "a.fs\n");
  EXPECT_TRUE(ChangeWithHiddenList(folder, u"a.fs", false, change(true)));
  EXPECT_EQ(during, "a.fs\n");
  EXPECT_EQ(List(), "<none>");

  EXPECT_FALSE(ChangeWithHiddenList(folder, u"a.fs", true, change(false)));
  EXPECT_EQ(List(), "<none>") << "the line added for a change that did not happen";
  WriteFile(dir_.Path(".hidden"), "a.fs\n");
  EXPECT_THROW(ChangeWithHiddenList(folder, u"a.fs", true, [] () -> bool { throw EOSError(u"failed"); }), EOSError);
  EXPECT_FALSE(ChangeWithHiddenList(folder, u"a.fs", false, change(false)));
  EXPECT_EQ(List(), "a.fs\n") << "a line that was there before stays";
}

TEST_F(HiddenListTest, TheListIsReplacedWhereALinkStandsAndBoundedWhenRead) {
  const TFolderHandle folder = Folder();
  fs::create_directory(dir_.Path("inside"));
  WriteFile(dir_.Path("outside"), "secret\n");
  fs::create_symlink(dir_.Path("outside"), dir_.Path("inside/.hidden"));
  WriteFile(dir_.Path("inside/desktop.ini"), "");
  const TFolderHandle inside = folder.OpenFolder(u"inside");
  inside.SetEntryAttributes(u"desktop.ini", faHidden);
  EXPECT_FALSE(fs::is_symlink(dir_.Path("inside/.hidden")));
  EXPECT_EQ(ReadFile(dir_.Path("inside/.hidden")), "desktop.ini\n") << "the link's file is not read either";
  EXPECT_EQ(ReadFile(dir_.Path("outside")), "secret\n");

  // A list far larger than any list of names is not read; hiding fails
  // with an error that names it, before the attribute changes.
  WriteFile(dir_.Path(".hidden"), std::string(2 << 20, 'x'));
  WriteFile(dir_.Path("big.ini"), "");
  try {
    FileSetAttr(dir_.File("big.ini"), faHidden);
    FAIL() << "an oversized list was read";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find(dir_.File(".hidden")), std::u16string::npos) << StringToUtf8(e.Message());
  }
  EXPECT_EQ(FileGetAttr(dir_.File("big.ini")), 0u);
  EXPECT_EQ(fs::file_size(dir_.Path(".hidden")), 2u << 20);
}

// What the administrator makes in a folder of another user's belongs to
// that user; anywhere else it stays the administrator's.
TEST_F(FolderHandleTest, TheAdministratorMakesEntriesForTheFoldersOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the administrator can give files away";
  constexpr uid_t kUser = 4242;
  fs::create_directory(dir_.Path("users"));
  ASSERT_EQ(::chown(dir_.Path("users").c_str(), kUser, kUser), 0);
  const TFolderHandle users = TFolderHandle::Open(dir_.File("users"));
  const TFolderHandle made = users.OpenFolder(u"made", true);
  TSafeFileWriter writer(made, u"written", TSafeFileWriter::NoSync);
  writer.Write("x", 1);
  writer.Commit();
  struct stat st;
  for (const char* path : {"users/made", "users/made/written"}) {
    ASSERT_EQ(::lstat(dir_.Path(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser) << path;
    EXPECT_EQ(st.st_gid, kUser) << path;
  }
  Inside().OpenFolder(u"own", true);
  ASSERT_EQ(::lstat(dir_.Path("inside/own").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
}
#endif

}  // namespace
