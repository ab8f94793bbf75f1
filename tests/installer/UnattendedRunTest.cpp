// The real program without a display, in the unattended mode: a demo build
// tree prepared with /PREPARE, checked by an independent reader (qxsql and
// Python's zlib), then installed from a first start that relocates and
// waits for its copy; a package made by hand with flags and attributes;
// and the failures that end with exit status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "InstallerTestSupport.h"
#include "PackageSupport.h"
#include "Process.h"
#include "TestSupport.h"
#include "desktop/DesktopLauncher.h"

namespace fs = std::filesystem;
using namespace installertest;
using testsupport::BinPath;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Starts the built UpdateTAVO as a process of its own and judges it from outside, by its exit
// status, its error output and the files it leaves. The fixture puts the program in a temporary
// folder with a home beside it; Sql makes the package next to the program, and Install then runs
// the silent installation into a target folder. The functions before the fixture say what the
// output should contain and where a package row comes from and goes to. The package has to be made
// before Install is called, as the first start copies it along with the program.
const char* const kSummary =
    "Sporočilo: Namestitev TAVO je končana, %d/%d datotek je razpakirano!\n"
    "Na namizju v mapi QX sistemi - TAVO so na voljo programi.%s [V redu]\n";

// The summary as the program prints it; the program runs with this
// process's PATH, which tells whether Wine is there.
std::string Summary(int walked, int count) {
  // Counted in bytes, where letters such as č take two. snprintf cuts a longer text without an
  // error, and a search for the cut text would then check less than it seems to.
  char text[320];
  std::snprintf(text, sizeof text, kSummary, walked, count,
                IsWineOnPath() ? "" : "\nZa zagon programov TAVO je potreben Wine, ki ni nameščen.");
  return text;
}

// Moves on by one character after each find, so overlapping finds count too: "aa" is found twice
// in "aaa". The questions counted below do not overlap.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The build folder that a package folder is filled from.
fs::path SourceFolder(const fs::path& tree, const std::string& destDir, const std::string& name) {
  static const std::map<std::string, std::string> folders = {
      {"{app}\\Lumar\\Prg", "Projekti/TAVO/Exe/Prg"},     {"{app}\\Lumar\\Frf", "Projekti/TAVO/Exe/Frf"},
      {"{app}\\Lumar\\Txt", "Projekti/TAVO/Exe/Txt"},     {"{app}\\Lumar\\Xls", "Projekti/TAVO/Exe/Xls"},
      {"{app}\\Lumar\\Shemko", "Projekti/TAVO/Shemko/Exe/Shemko"},
      {"{app}\\Lumar", "Projekti/TAVO/Exe"},              {"{app}", "Projekti/TAVO"},
      {"{app}\\Tools", "Orodja/SQLite3ManagementStudio"}};
  // Decided by the file's name before the table is asked, because the table gives just one build
  // folder for each package folder.
  if (name == "Shemko.exe") return tree / "Projekti/TAVO/Shemko/Exe";
  // at() throws for a folder not in the table, so a new package folder fails the test until it is
  // entered above.
  return tree / folders.at(destDir);
}

// A package folder below the installed target.
fs::path InstalledFolder(const fs::path& target, std::string destDir) {
  // Expects destDir to begin with {app}. From "{app}\Lumar\Txt" the rest is "\Lumar\Txt", which
  // splits into an empty part, Lumar and Txt; the empty one is skipped. "{app}" alone gives the
  // target itself.
  destDir.erase(0, std::string("{app}").size());
  fs::path folder = target;
  std::stringstream parts(destDir);
  for (std::string part; std::getline(parts, part, '\\');)
    if (!part.empty()) folder /= part;
  return folder;
}

class UnattendedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source());
    // Run from a copy because the program looks for its package in its own folder, and each test
    // needs a package of its own there.
    fs::copy_file(BinPath("UpdateTAVO"), source() / "UpdateTAVO");
  }

  fs::path source() const { return temp_.path() / "from usb"; }
  fs::path package() const { return source() / "UpdateTAVO.db3"; }
  fs::path home() const { return temp_.path() / "home"; }
  fs::path target() const { return temp_.path() / "target dir"; }
  fs::path desktopFolder() const { return home() / "Desktop/QX sistemi - TAVO"; }

  // Runs qxsql on the package with the shipped password.
  void Sql(const std::vector<std::string>& statements) {
    std::vector<std::string> argv{BinPath("qxsql"), "--password", "738196", package().string()};
    // Each statement goes to qxsql as one argument, so quotes and spaces inside the SQL need no
    // escaping for a shell.
    argv.insert(argv.end(), statements.begin(), statements.end());
    const ProcessResult r = RunProcess(argv);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  ProcessResult Install(const std::string& target) {
    // Starts the program from the source folder, never the copy in the home, so each installation
    // goes through relocation first. The target is joined to /DIR= in a single argument, which
    // keeps the space in "target dir" whole.
    return RunProcess({(source() / "UpdateTAVO").string(), "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + target});
  }

  TempDir temp_;
  ScopedEnv home_{"HOME", home().string()};
  // Lets Qt start without a display. The started program inherits this and the other variables
  // here, so they steer the child process and not just the test.
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv data_{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv desktop_{"XDG_DESKTOP_DIR", std::nullopt};
  // Cleared so that the program opens the package with its own password; one failure case sets the
  // variable to a wrong one.
  ScopedEnv password_{"TAVO_PACKAGE_PASSWORD", std::nullopt};
};

TEST_F(UnattendedRunTest, ADemoTreePreparedAndInstalledArrivesByteForByte) {
  const fs::path tree = temp_.path() / "build root";
  ASSERT_EQ(RunProcess({"/usr/bin/python3", QX_SOURCE_DIR "/scripts/make-demo-suite.py", tree.string()}).status, 0);
  // Only the empty table is made by hand; the /PREPARE run fills it from the build tree.
  Sql({"create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)"});

  {
    // Ends with the block, so the later installation gets its files from the package and knows
    // nothing of the build tree.
    ScopedEnv root("TAVO_BUILD_ROOT", tree.string());
    const ProcessResult prepared = RunProcess({(source() / "UpdateTAVO").string(), "/PREPARE", "/SUPPRESSMSGBOXES"});
    ASSERT_EQ(prepared.status, 0) << prepared.err;
    EXPECT_NE(prepared.err.find("Končano: "), std::string::npos) << prepared.err;
  }

  // The independent reader unpacks every row; each is its build file.
  const fs::path unpacked = temp_.path() / "unpacked";
  const ProcessResult read = RunProcess({"/usr/bin/python3", QX_SOURCE_DIR "/tests/installer/read_package.py",
                                         BinPath("qxsql"), package().string(), "738196", unpacked.string()});
  ASSERT_EQ(read.status, 0) << read.err;
  std::vector<std::pair<std::string, std::string>> rows;
  std::stringstream lines(read.out);
  for (std::string line; std::getline(lines, line);) {
    std::stringstream fields(line);
    std::string destDir, destName, flags, attribs;
    std::getline(fields, destDir, '\t');
    std::getline(fields, destName, '\t');
    std::getline(fields, flags, '\t');
    std::getline(fields, attribs, '\t');
    // A dash stands for each column without a value, so the two joined give "--" only when both
    // are empty.
    EXPECT_EQ(flags + attribs, "--") << destName;
    rows.emplace_back(destDir, destName);
  }
  // Checked before the loops over the rows, which would pass without comparing anything if the
  // list were empty. The same number is expected twice in the summary later.
  ASSERT_EQ(rows.size(), 45u);
  for (const auto& [destDir, destName] : rows) {
    // The reader keeps {app} as a folder name, so here "{app}\Lumar" becomes {app}/Lumar below the
    // unpacked folder; in the installed target that first part falls away.
    fs::path copy = unpacked;
    std::stringstream parts(destDir);
    for (std::string part; std::getline(parts, part, '\\');) copy /= part;
    EXPECT_EQ(ReadFile(copy / destName), ReadFile(SourceFolder(tree, destDir, destName) / destName)) << destName;
  }

  // Install from the first start: it relocates, waits for its copy and
  // ends with the copy's status.
  fs::create_directories(target() / "Lumar");
  // Gives the run an older file to meet in the target. Afterwards no VAvozAreror2.exe may stand in
  // the same folder.
  WriteFile(target() / "Lumar/VAvozAreror.exe", "the remote help of before");
  const ProcessResult installed = Install(target().string());
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(installed.err.find(Summary(45, 45)), std::string::npos) << installed.err;
  // Shows that the first start really went through the per-user folder and did not install from
  // where it stood.
  EXPECT_TRUE(fs::exists(home() / ".local/share/QX sistemi/UpdateTAVO.db3"));

  for (const auto& [destDir, destName] : rows) {
    const fs::path file = InstalledFolder(target(), destDir) / destName;
    EXPECT_EQ(ReadFile(file), ReadFile(SourceFolder(tree, destDir, destName) / destName)) << file;
    EXPECT_EQ(AttrOf(file), 0u) << "the package's rows carry no attributes: " << file;
  }
  EXPECT_FALSE(fs::exists(target() / "Lumar/VAvozAreror2.exe"));
  size_t shortcuts = 0;
  // The comparison adds 1 for a .desktop file and 0 for anything else, so desktop.ini in the same
  // folder is not counted.
  for (const auto& e : fs::directory_iterator(desktopFolder())) shortcuts += e.path().extension() == ".desktop";
  EXPECT_EQ(shortcuts, 9u);
  EXPECT_TRUE(fs::exists(desktopFolder() / "desktop.ini"));
}

TEST_F(UnattendedRunTest, AHandMadePackageKeepsFilesByItsFlagAndSetsItsAttributes) {
  Sql({"create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)",
       "insert into FILES (DESTDIR, DESTNAME, FLAGS, ATTRIBS, FILE) values "
       "('{app}\\Lumar', 'Lumar.exe', null, 'readonly hidden', Compress('program')), "
       "('{app}\\Lumar\\Txt', 'Nastavitve.ini', 'onlyifdoesntexist', null, Compress('defaults')), "
       "('{app}\\Lumar\\Txt', 'Novo.ini', 'onlyifdoesntexist', null, Compress('new settings')), "
       "('{app}\\Lumar', 'Zavik.exe', 'onlyifdoesntexist', null, Compress('new zavik')), "
       "('{app}\\Tools', 'Orodje.exe', null, 'system', Compress('tool'))"});
  fs::create_directories(target() / "Lumar/Txt");
  // Two files stand in the target beforehand, and the package has rows for both with the same
  // flag. The settings must survive, while Zavik.exe below is replaced, as the ticked box of its
  // module overrides the flag.
  WriteFile(target() / "Lumar/Txt/Nastavitve.ini", "the user's settings");
  WriteFile(target() / "Lumar/Zavik.exe", "old zavik");

  const ProcessResult installed = Install(target().string());
  ASSERT_EQ(installed.status, 0) << installed.err;
  // The count is five of five although Nastavitve.ini was not written: a row skipped because of
  // its flag still counts as done.
  EXPECT_NE(installed.err.find(Summary(5, 5)), std::string::npos) << installed.err;
  EXPECT_EQ(ReadFile(target() / "Lumar/Lumar.exe"), "program");
  // The two words in the ATTRIBS text become two bits of one value, and no other bit may be set.
  EXPECT_EQ(AttrOf(target() / "Lumar/Lumar.exe"), faReadOnly | faHidden);
  EXPECT_EQ(ReadFile(target() / "Lumar/Txt/Nastavitve.ini"), "the user's settings");
  EXPECT_EQ(ReadFile(target() / "Lumar/Txt/Novo.ini"), "new settings");
  EXPECT_EQ(ReadFile(target() / "Lumar/Zavik.exe"), "new zavik") << "a module's file follows its ticked box";
  EXPECT_EQ(AttrOf(target() / "Tools/Orodje.exe"), faSysFile);
}

TEST_F(UnattendedRunTest, ARunThatIsNotCompleteEndsWithStatusOne) {
  const std::string table =
      "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)";
  const std::string row = "insert into FILES (DESTDIR, DESTNAME, FILE) values ('{app}\\Lumar', 'Lumar.exe', "
                          "Compress('program'))";
  // Arranges one failure, then gives the target to install to and a piece of the expected error
  // text. The first case already fails in relocation; in the others the package can be copied, and
  // the status 1 of the started copy has to come back through the first process.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string target;
    const char* error;
  };
  const Case cases[] = {
      {"no package beside the program", [] {}, target().string(), "UpdateTAVO.db3 ni možno kopirati"},
      {"a wrong password", [&] { Sql({table, row}); setenv("TAVO_PACKAGE_PASSWORD", "000000", 1); },
       target().string(), "file is not a database"},
      {"a target below a file", [&] { Sql({table, row}); WriteFile(temp_.path() / "a file", ""); },
       (temp_.path() / "a file/apps").string(), "Ciljne mape ni možno kreirati!\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the package of the case before; removing one that is not there is no error, so
    // the first case passes here too.
    fs::remove(package());
    // Undoes the wrong password for the case that follows. Whatever value the variable had before
    // the test comes back through password_.
    unsetenv("TAVO_PACKAGE_PASSWORD");
    c.arrange();
    const ProcessResult r = Install(c.target);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Namestitev TAVO je končana"), std::string::npos);
    EXPECT_FALSE(fs::exists(target() / "Lumar/Lumar.exe"));
  }
}

// A file that can never be deleted: ten times Yes, then No, and the walk
// ends with its error.
TEST_F(UnattendedRunTest, TheRetryQuestionIsAnsweredYesTenTimesThenNo) {
  Sql({"create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)",
       "insert into FILES (DESTDIR, DESTNAME, FILE) values ('{app}\\Lumar', 'Lumar.exe', Compress('program'))"});
  fs::create_directories(target() / "Lumar");
  WriteFile(target() / "Lumar/Lumar.exe", "the old program");
  // Kept open during the whole run, because the same descriptor is needed afterwards to take the
  // immutable flag off again.
  const int fd = ::open((target() / "Lumar/Lumar.exe").c_str(), O_RDONLY);
  int flags = 0;
  // Reads the flags, adds the immutable one through the comma expression and writes them back, so
  // the other flags are kept. Each step runs only if the one before succeeded, and the result is
  // true only when the flag was really set.
  const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  // Setting the flag takes a special privilege and a file system that knows it, so an ordinary
  // user's run is skipped here and does not fail.
  if (!immutable) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "files cannot be made immutable here";
  }
  const ProcessResult r = Install(target().string());
  // Taken off right after the run, before the checks: while it is set, the temporary folder could
  // not be deleted, not even by root.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);

  EXPECT_EQ(r.status, 1);
  const std::string question = "Potrditev: Kopiranje datoteke Lumar.exe ni možno!\nŽeliš poskusiti znova?";
  // The answer in brackets is part of the text searched for, so the ten questions answered Yes and
  // the last one answered No are counted apart, eleven in all.
  EXPECT_EQ(Count(r.err, question + " [Da]\n"), 10u) << r.err;
  EXPECT_EQ(Count(r.err, question + " [Ne]\n"), 1u) << r.err;
  EXPECT_NE(r.err.find("Napaka: Napaka pri kopiranju datoteke Lumar.exe. [V redu]"), std::string::npos) << r.err;
  // The failed attempts must leave the old file whole, neither emptied nor partly overwritten.
  EXPECT_EQ(ReadFile(target() / "Lumar/Lumar.exe"), "the old program");
}

}  // namespace
