// The folder handle and the safe writer below it: links planted below an
// open folder are never followed, neither to open a folder, nor to read,
// write, delete, rename or change attributes; a file with other names
// (hard links) is replaced, never changed in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/ProfileString.h"
#include "files/SafeFile.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A folder with a sentinel folder and file outside "inside", and links to
// them planted inside.
class FolderHandleTest : public ::testing::Test {
 protected:
  // The targets are made before the links, and the two links lead to different kinds: Lumar to a
  // folder and link.ico to a file. Anything that follows one of them lands in "outside", where the
  // tests look for damage.
  void SetUp() override {
    fs::create_directories(dir_.Path("inside"));
    fs::create_directories(dir_.Path("outside/sub"));
    WriteFile(dir_.Path("outside/secret.ico"), "secret");
    WriteFile(dir_.Path("outside/sub/x"), "x");
    fs::create_directory_symlink(dir_.Path("outside"), dir_.Path("inside/Lumar"));
    fs::create_symlink(dir_.Path("outside/secret.ico"), dir_.Path("inside/link.ico"));
  }

  // Opens the folder anew by its path. The tests then pass it bare entry names, which are resolved
  // below the open folder.
  TFolderHandle Inside() const { return TFolderHandle::Open(dir_.File("inside")); }
  // Reads the sentinel by its own path, so a write or delete that went through a link shows up
  // here.
  std::string Secret() const { return ReadFile(dir_.Path("outside/secret.ico")); }

  // Path gives a std::filesystem path for the checks, File the same place as the string type that
  // the calls under test take.
  TempDir dir_;
};

TEST_F(FolderHandleTest, ALinkWhereAFolderIsNeededIsAnErrorThatSaysSo) {
  const TFolderHandle inside = Inside();
  // With create set, the existing link must be neither accepted as the folder nor replaced by a
  // new one.
  for (bool create : {false, true}) {
    try {
      inside.OpenFolder(u"Lumar", create);
      // ADD_FAILURE does not leave the test, so the second value of create is still tried.
      ADD_FAILURE() << "a link was followed, create " << create;
    } catch (const EFileSystemError& e) {
      EXPECT_EQ(e.Path(), dir_.File("inside/Lumar"));
      EXPECT_EQ(e.Reason(), SLinkNotFollowed);
    }
  }
  // The link stands first in the list here. outside/sub is a real folder, so this would succeed if
  // the link were followed.
  EXPECT_THROW(inside.OpenFolders({u"Lumar", u"sub"}), EFileSystemError);
  EXPECT_THROW(inside.OpenFolder(u"link.ico"), EFileSystemError);
  EXPECT_THROW(inside.OpenFolder(u".."), EFileSystemError) << "one entry, never a way up";
  // With create set, a slash taken as a separator would make the folder "a", so the next check
  // looks for it.
  EXPECT_THROW(inside.OpenFolder(u"a/b", true), EFileSystemError);
  EXPECT_FALSE(fs::exists(dir_.Path("inside/a")));

  // A real folder opens, and is made when asked; the folder named by its
  // path may itself be a link.
  const TFolderHandle made = inside.OpenFolders({u"Prg", u"Sub"}, true);
  EXPECT_TRUE(fs::is_directory(dir_.Path("inside/Prg/Sub")));
  EXPECT_EQ(made.Path(), dir_.File("inside/Prg/Sub"));
  // secret.ico lies only in "outside", so finding it proves that the link in the path itself was
  // followed.
  EXPECT_EQ(TFolderHandle::Open(dir_.File("inside/Lumar")).Entry(u"secret.ico").Kind, TEntryInfo::ekFile);
  EXPECT_THROW(TFolderHandle::Open(dir_.File("missing")), EFileSystemError);
}

TEST_F(FolderHandleTest, EntriesAreReadRemovedAndRenamedAsThemselves) {
  const TFolderHandle inside = Inside();
  EXPECT_EQ(inside.Entry(u"link.ico").Kind, TEntryInfo::ekLink);
  EXPECT_EQ(inside.Entry(u"Lumar").Kind, TEntryInfo::ekLink);
  EXPECT_EQ(inside.Entry(u"missing").Kind, TEntryInfo::ekNone);

  std::string content;
  // A link gives false, while a file over the size limit throws: plain.ini holds 3 bytes, so a
  // limit of 2 is an error.
  EXPECT_FALSE(inside.ReadFile(u"link.ico", content, 1 << 20)) << "a link is not read through";
  WriteFile(dir_.Path("inside/plain.ini"), "a=1");
  ASSERT_TRUE(inside.ReadFile(u"plain.ini", content, 1 << 20));
  EXPECT_EQ(content, "a=1");
  EXPECT_THROW(inside.ReadFile(u"plain.ini", content, 2), EFileSystemError) << "larger than allowed";

  // The listing shows a link as a link, never what it points to.
  const std::vector<TSearchEntry> icons = inside.List(u"*.ico");
  // Of link.ico, Lumar and plain.ini only the first matches the pattern.
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].Attr, faSymLink);

  ASSERT_TRUE(inside.Rename(u"link.ico", u"renamed.ico"));
  EXPECT_TRUE(fs::is_symlink(dir_.Path("inside/renamed.ico")));
  ASSERT_TRUE(inside.Remove(u"renamed.ico"));
  // Lumar leads to a folder with content, so both the link's removal and the survival of
  // outside/sub/x are checked.
  ASSERT_TRUE(inside.Remove(u"Lumar"));
  EXPECT_EQ(Secret(), "secret");
  EXPECT_TRUE(fs::exists(dir_.Path("outside/sub/x")));
  int error = 0;
  // A failed removal is reported by false and an errno value in the optional argument, not by an
  // exception.
  EXPECT_FALSE(inside.Remove(u"missing", &error));
  EXPECT_EQ(error, ENOENT);
}

TEST_F(FolderHandleTest, AttributesChangeOnlyOnTheEntryItselfAndNeverThroughAnotherName) {
  const TFolderHandle inside = Inside();
  EXPECT_THROW(inside.SetEntryAttributes(u"link.ico", faHidden), EFileSystemError);
  EXPECT_EQ(FileGetAttr(dir_.File("outside/secret.ico")), 0u);

  // A hard link is a second name for the same file, so attributes set through hard.ico would
  // appear on secret.ico too. The link count of 2 is what gives this away.
  ASSERT_EQ(::link(dir_.Path("outside/secret.ico").c_str(), dir_.Path("inside/hard.ico").c_str()), 0);
  EXPECT_EQ(inside.Entry(u"hard.ico").LinkCount, 2u);
  EXPECT_THROW(inside.SetEntryAttributes(u"hard.ico", faReadOnly), EFileSystemError);
  EXPECT_EQ(FileGetAttr(dir_.File("outside/secret.ico")), 0u);

  WriteFile(dir_.Path("inside/own.ini"), "x");
  inside.SetEntryAttributes(u"own.ini", faHidden | faSysFile);
  uint32_t attrs = 0;
  ASSERT_TRUE(inside.TryEntryAttributes(u"own.ini", attrs));
  EXPECT_EQ(attrs, faHidden | faSysFile);

  const TFolderHandle prg = inside.OpenFolder(u"Prg", true);
  prg.SetAttributes(faReadOnly | faSysFile);
  // faDirectory comes back although it was not among the attributes set.
  EXPECT_EQ(prg.Attributes(), faDirectory | faReadOnly | faSysFile);
}

TEST_F(FolderHandleTest, TheWriterReplacesALinkOrAHardLinkAndLeavesTheirFilesAlone) {
  const TFolderHandle inside = Inside();
  ASSERT_EQ(::link(dir_.Path("outside/secret.ico").c_str(), dir_.Path("inside/hard.ico").c_str()), 0);
  // These attributes differ from the faSysFile given to the writer. If the writer changed the old
  // file in place or carried its attributes over, one of the comparisons below would fail.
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
  // The count was 2 while hard.ico shared the file. After the commit hard.ico names a new file, so
  // secret.ico is the last name left.
  EXPECT_EQ(fs::hard_link_count(dir_.Path("outside/secret.ico")), 1u);

  // The settings writer replaces a link in place of its file, without
  // reading what it points to.
  WritePrivateProfileString(u"S", u"k", u"v", inside, u"Lumar");
  EXPECT_EQ(ReadFile(dir_.Path("inside/Lumar")), "[S]\r\nk=v\r\n");
  EXPECT_TRUE(fs::exists(dir_.Path("outside/sub/x")));
}

TEST_F(FolderHandleTest, ANameThatCannotBeTakenKeepsTheOldFileAndMayBeTriedAgain) {
  const TFolderHandle inside = Inside();
  // A file cannot be renamed over a folder, which makes the first commit fail with EISDIR.
  fs::create_directory(dir_.Path("inside/taken"));
  {
    TSafeFileWriter writer(inside, u"taken", TSafeFileWriter::NoSync);
    writer.Write("new", 3);
    int error = 0;
    EXPECT_FALSE(writer.TryCommit(&error));
    EXPECT_EQ(error, EISDIR);
    fs::remove(dir_.Path("inside/taken"));
    // The bytes written before the failed try are still held, so the second try needs no new
    // Write.
    EXPECT_TRUE(writer.TryCommit());
  }
  EXPECT_EQ(ReadFile(dir_.Path("inside/taken")), "new");
  {
    // This writer goes out of scope without a commit, so its bytes must be dropped and the old
    // content kept.
    TSafeFileWriter dropped(inside, u"taken", TSafeFileWriter::NoSync);
    dropped.Write("newer", 5);
  }
  EXPECT_EQ(ReadFile(dir_.Path("inside/taken")), "new");
  size_t entries = 0;
  // Counts names that begin with a dot, adding 1 or 0 per entry. The iterator itself skips "." and
  // "..".
  for (const auto& e : fs::directory_iterator(dir_.Path("inside"))) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0u) << "no temporary file is left";
}

}  // namespace
