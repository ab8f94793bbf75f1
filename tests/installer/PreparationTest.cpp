// The preparation run inside the test process, with a fake view, over the
// demo build tree: the rows in step order with the attribute rule of the
// folder steps, the compressed content, the final status, and a failed run
// that keeps the earlier package.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "InstallerTestSupport.h"
#include "PackageSupport.h"
#include "PreparationRun.h"
#include "RunSupport.h"
#include "Settings.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "qx_SQLite3BlobReader.h"

namespace fs = std::filesystem;
using namespace installertest;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// The rows of the package: DESTDIR, DESTNAME, the three texts (NULL as
// "-"), and the first two bytes of FILE in hex.
std::vector<std::string> Rows(const fs::path& package) {
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(package.string()));
  db.SetPassword(u"738196");
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(
      u"select DESTDIR || '|' || DESTNAME || '|' || coalesce(FLAGS, '-') || coalesce(ATTRIBS, '-') || "
      u"coalesce(COMPONENTS, '-') || '|' || hex(substr(FILE, 1, 2)) from FILES order by rowid");
  std::vector<std::string> rows;
  while (stmt.Step() == SQLiteResult::Row) rows.push_back(StringToUtf8(stmt.Column_Str(0)));
  return rows;
}

class PreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command = "python3 '" QX_SOURCE_DIR "/scripts/make-demo-suite.py' '" + tree().string() +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::create_directories(programFolder());
    WritePackage(package(), {{u"{app}", u"earlier.txt", "an earlier row"}});
  }

  // Runs the preparation from the build root of the settings, as the
  // window's button starts it; answers whether it completed.
  bool Prepare() {
    TPreparationRun run(package_.db, package_.insert, view_);
    run.Execute(BuildRoot(), false);
    return run.Complete();
  }

  fs::path tree() const { return temp_.path() / "build root"; }
  fs::path programFolder() const { return temp_.path() / "maker"; }
  fs::path package() const { return programFolder() / "UpdateTAVO.db3"; }

  TempDir temp_;
  ScopedEnv root_{"TAVO_BUILD_ROOT", tree().string()};
  ScopedEnv password_{"TAVO_PACKAGE_PASSWORD", std::nullopt};
  RecordingDialogs dialogs_;
  PackageConnection package_{programFolder() / "UpdateTAVO"};
  FakeRunView view_;
};

TEST_F(PreparationTest, PackagesTheBuildTreeInStepOrder) {
  EXPECT_TRUE(Prepare());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(std::regex_match(StringToUtf8(view_.status), std::regex("Končano: [0-9]+"))) << StringToUtf8(view_.status);
  EXPECT_FALSE(package_.db.Connected());
  EXPECT_FALSE(view_.closed) << "a run from the button leaves the window open";

  // Folder steps leave out hidden, system and read-only files; listed files
  // go in whatever their attributes. Every stream is zlib at level 9 (78DA).
  std::vector<std::string> expected = {
      "{app}\\Lumar\\Prg|Dopust.fs", "{app}\\Lumar\\Prg|Osebe.fs", "{app}\\Lumar\\Prg|Place.fs",
      "{app}\\Lumar\\Prg|Osebe.dfm", "{app}\\Lumar\\Prg|Place.dfm", "{app}\\Lumar\\Frf|Obracun.frf",
      "{app}\\Lumar\\Frf|Potrdilo.frf", "{app}\\Lumar\\Txt|Navodila.txt", "{app}\\Lumar\\Txt|Spremembe.txt",
      "{app}\\Lumar\\Xls|Izvoz.xls", "{app}\\Lumar\\Xls|Predloga.xlsx", "{app}\\Lumar\\Shemko|Lumar.ico",
      "{app}\\Lumar\\Shemko|Posodobitev.sql", "{app}\\Lumar\\Shemko|Shemko.cfg", "{app}\\Lumar|Shemko.exe",
      "{app}|firebird.msg"};
  for (const char* name :
       {"fbclient.dll", "libeay32.dll", "ssleay32.dll", "libgcc_s_dw2-1.dll", "libstdc++-6.dll",
        "libwinpthread-1.dll", "qpdf21.dll", "zlib-flate.exe", "qpdf.exe", "gfix.exe", "VAvozAreror.exe",
        "Lumar.chm", "tavo_0.db3", "TavoVerInfo.txt", "Slovene.frc", "English.frc", "Lumar.map", "Lumar.exe",
        "Zavik.map", "Zavik.exe", "Pelin.map", "Pelin.exe", "Tromb.map", "Tromb.exe", "Nuvel.map", "Nuvel.exe",
        "Moska.map", "Moska.exe"})
    expected.push_back(std::string("{app}\\Lumar|") + name);
  expected.push_back("{app}\\Tools|SQLite3MS.exe");
  for (std::string& row : expected) row += "|---|78DA";
  EXPECT_EQ(Rows(package()), expected);

  // The content reads back whole the way the installation reads it: the
  // installer's own query, the row's stream in pieces, inflated.
  TSQLite3Query files;
  SetUpFilesQuery(files, &package_.db);
  files.Open();
  int checked = 0;
  for (; !files.Eof(); files.Next(), ++checked) {
    if (files.Fields()[fcDestName]->AsString() != u"Lumar.exe") continue;
    EXPECT_EQ(files.Fields()[fcFileType]->AsString(), u"blob");
    TSQLite3BlobReader content(package_.db, u"main", u"FILES", u"FILE", files.Fields()[fcFileRowid]->AsLargeInt());
    std::string bytes;
    TPackageExpander().Expand([&](void* buffer, size_t size) { return content.Read(buffer, size); },
                              [&](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); },
                              u"Lumar.exe");
    EXPECT_EQ(bytes, ReadFile(tree() / "Projekti/TAVO/Exe/Lumar.exe"));
  }
  files.Close();
  EXPECT_EQ(checked, 45);
}

// The files are compressed on worker threads, several at once; every
// stream is still the one a single zlib stream at level 9 makes of the file
// alone, and the rows keep the order of the files.
TEST_F(PreparationTest, TheStreamsAreThoseOfOneThreadInTheOrderOfTheFiles) {
  // Files of several chunks among small ones, so that the workers overlap.
  const std::pair<const char*, size_t> big[] = {
      {"Lumar.chm", (5 << 20) / 2}, {"Zavik.exe", (3 << 20) / 2}, {"qpdf.exe", (5 << 20) / 4}};
  for (const auto& [name, size] : big) {
    std::string bytes(size, '\0');
    uint32_t x = static_cast<uint32_t>(size);
    for (char& c : bytes) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    }
    std::ofstream(tree() / "Projekti/TAVO/Exe" / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  ASSERT_TRUE(Prepare());

  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(package().string()));
  db.SetPassword(u"738196");
  TSQLite3Stmt rows(&db);
  rows.Prepare(u"select DESTNAME, FILE from FILES where DESTDIR = '{app}\\Lumar' and DESTNAME <> 'Shemko.exe' "
               u"order by rowid");
  std::vector<std::string> names;
  TPackageCompressor alone;
  while (rows.Step() == SQLiteResult::Row) {
    const std::string name = StringToUtf8(rows.Column_Str(0));
    names.push_back(name);
    const std::string source = ReadFile(tree() / "Projekti/TAVO/Exe" / name);
    std::vector<uint8_t> expected;
    alone.Compress(source.data(), source.size(), expected);
    const auto* stored = static_cast<const uint8_t*>(rows.Column_Blob(1));
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + rows.Column_Bytes(1)), expected) << name;
  }
  const std::vector<std::string> listed = {
      "fbclient.dll", "libeay32.dll", "ssleay32.dll", "libgcc_s_dw2-1.dll", "libstdc++-6.dll",
      "libwinpthread-1.dll", "qpdf21.dll", "zlib-flate.exe", "qpdf.exe", "gfix.exe", "VAvozAreror.exe",
      "Lumar.chm", "tavo_0.db3", "TavoVerInfo.txt", "Slovene.frc", "English.frc", "Lumar.map", "Lumar.exe",
      "Zavik.map", "Zavik.exe", "Pelin.map", "Pelin.exe", "Tromb.map", "Tromb.exe", "Nuvel.map", "Nuvel.exe",
      "Moska.map", "Moska.exe"};
  EXPECT_EQ(names, listed);
}

// A listed file that cannot be read: the question repeats while the answer
// is not No; No ends the run, and the earlier rows stay in the package.
TEST_F(PreparationTest, AFailedRunKeepsTheEarlierPackage) {
  fs::remove(tree() / "Projekti/TAVO/Exe/Lumar.exe");
  RecordingDialogs questions(
      [](const TMessageDialogRequest& request) { return request.RetryAttempt < 2 ? mrYes : mrNo; });
  try {
    Prepare();
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(u"Lumar.exe"), std::u16string::npos);
  }
  ASSERT_EQ(questions.shown.size(), 2u);
  const std::string question = questions.shown[0].text.toStdString();
  EXPECT_EQ(question.rfind("Cannot open file \"" + (tree() / "Projekti/TAVO/Exe/Lumar.exe").string() + "\"", 0),
            0u)
      << question;
  EXPECT_TRUE(questions.shown[0].text.endsWith("\nŽeliš ponoviti nalaganje datoteke?"));
  EXPECT_EQ(view_.status.rfind(u"Končano", 0), std::u16string::npos) << StringToUtf8(view_.status);
  EXPECT_FALSE(package_.db.Connected());
  EXPECT_EQ(Rows(package()), std::vector<std::string>{"{app}|earlier.txt|---|789C"});
}

// A large file is packed in pieces, and the window's messages are handled
// between them, so that it repaints while it works.
TEST_F(PreparationTest, TheWindowStaysAliveWhileALargeFileIsPacked) {
  constexpr size_t kSize = 64 << 20;
  {
    std::ofstream big(tree() / "Projekti/TAVO/Exe/Lumar.chm", std::ios::binary | std::ios::trunc);
    const std::string block(1 << 16, 'q');
    for (size_t written = 0; written < kSize; written += block.size()) big << block;
  }
  EXPECT_TRUE(Prepare());
  EXPECT_GE(view_.turns, static_cast<int>(kSize >> 20)) << "at least one turn per MiB";
}

// Closing the window while the package is being filled stops the run: the
// transaction goes back, the package keeps its previous rows, and the
// window closes.
TEST_F(PreparationTest, ClosingTheWindowStopsTheRunAndKeepsThePreviousPackage) {
  view_.atTurn = [this](int turn) {
    if (turn == 5) view_.stopRequested = true;
  };
  EXPECT_FALSE(Prepare());
  EXPECT_TRUE(view_.closed);
  EXPECT_FALSE(package_.db.Connected());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(Rows(package()), std::vector<std::string>{"{app}|earlier.txt|---|789C"});
}

}  // namespace
