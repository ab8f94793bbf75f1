// The preparation run inside the test process, over the demo build tree:
// the rows in step order with the attribute rule of the folder steps, the
// compressed content, the final status, and a failed run that keeps the
// earlier package.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "InstallerTestSupport.h"
#include "Main.h"
#include "PackageSupport.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "qx_SQLite3BlobReader.h"
#include "shell/CommandLine.h"
#include "ui/UserInterface.h"

namespace fs = std::filesystem;
using namespace installertest;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

class PrepareForm : public TMainTavoUpdateForm {
 public:
  using TMainTavoUpdateForm::btnNaloziClick;
};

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
  while (stmt.Step() == 100) rows.push_back(StringToUtf8(stmt.Column_Str(0)));
  return rows;
}

class PreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    const std::string command = "python3 '" QX_SOURCE_DIR "/scripts/make-demo-suite.py' '" + tree().string() +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::create_directories(programFolder());
    SetProgramFileName(Utf8ToString((programFolder() / "UpdateTAVO").string()));
    SetProcessArguments({Utf8ToString((programFolder() / "UpdateTAVO").string()), u"/PREPARE"});
    WritePackage(package(), {{u"{app}", u"earlier.txt", "an earlier row"}});
  }
  void TearDown() override { SetProgramFileName(u""); }

  fs::path tree() const { return temp_.path() / "build root"; }
  fs::path programFolder() const { return temp_.path() / "maker"; }
  fs::path package() const { return programFolder() / "UpdateTAVO.db3"; }

  TempDir temp_;
  ScopedEnv root_{"TAVO_BUILD_ROOT", tree().string()};
  ScopedEnv password_{"TAVO_PACKAGE_PASSWORD", std::nullopt};
  RecordingDialogs dialogs_;
};

TEST_F(PreparationTest, PackagesTheBuildTreeInStepOrder) {
  PrepareForm form;
  form.btnNaloziClick(nullptr);

  EXPECT_TRUE(form.RunComplete());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(QRegularExpression("^Končano: [0-9]+$").match(form.Panel1->text()).hasMatch())
      << form.Panel1->text().toStdString();
  EXPECT_FALSE(form.dbUpd->Connected());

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
  TSQLite3Query& files = *form.quFiles;
  files.Open();
  int checked = 0;
  for (; !files.Eof(); files.Next(), ++checked) {
    if (files.Fields()[fcDestName]->AsString() != u"Lumar.exe") continue;
    EXPECT_EQ(files.Fields()[fcFileType]->AsString(), u"blob");
    TSQLite3BlobReader content(*form.dbUpd, u"main", u"FILES", u"FILE", files.Fields()[fcFileRowid]->AsLargeInt());
    std::string bytes;
    TPackageExpander().Expand([&](void* buffer, size_t size) { return content.Read(buffer, size); },
                              [&](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); },
                              u"Lumar.exe");
    EXPECT_EQ(bytes, ReadFile(tree() / "Projekti/TAVO/Exe/Lumar.exe"));
  }
  files.Close();
  EXPECT_EQ(checked, 45);
}

// A listed file that cannot be read: the question repeats while the answer
// is not No; No ends the run, and the earlier rows stay in the package.
TEST_F(PreparationTest, AFailedRunKeepsTheEarlierPackage) {
  fs::remove(tree() / "Projekti/TAVO/Exe/Lumar.exe");
  SetMessageDialogHandler([this](QMessageBox& dialog) {
    dialogs_.shown.push_back(Describe(dialog));
    return RetryAttemptOf(dialog) < 2 ? mrYes : mrNo;
  });
  PrepareForm form;
  try {
    form.btnNaloziClick(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(u"Lumar.exe"), std::u16string::npos);
  }
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  const std::string question = dialogs_.shown[0].text.toStdString();
  EXPECT_EQ(question.rfind("Cannot open file \"" + (tree() / "Projekti/TAVO/Exe/Lumar.exe").string() + "\"", 0),
            0u)
      << question;
  EXPECT_TRUE(dialogs_.shown[0].text.endsWith("\nŽeliš ponoviti nalaganje datoteke?"));
  EXPECT_FALSE(form.RunComplete());
  EXPECT_FALSE(form.Panel1->text().startsWith("Končano"));

  form.dbUpd->Close();  // as when the window closes
  EXPECT_EQ(Rows(package()), std::vector<std::string>{"{app}|earlier.txt|---|789C"});
  SetMessageDialogHandler(nullptr);
}

// Counts the turns of the window's message loop, and may act at a given
// turn (close the window, as a user would).
class MessageTurns {
 public:
  explicit MessageTurns(std::function<void(int)> atTurn = {}) : FAtTurn(std::move(atTurn)) {
    Application::SetProcessMessagesHandler([this] {
      ++FTurns;
      if (FAtTurn) FAtTurn(FTurns);
    });
  }
  ~MessageTurns() { Application::SetProcessMessagesHandler(nullptr); }
  int Turns() const { return FTurns; }

 private:
  std::function<void(int)> FAtTurn;
  int FTurns = 0;
};

// A large file is packed in pieces, and the window's messages are handled
// between them, so that it repaints while it works.
TEST_F(PreparationTest, TheWindowStaysAliveWhileALargeFileIsPacked) {
  constexpr size_t kSize = 64 << 20;
  {
    std::ofstream big(tree() / "Projekti/TAVO/Exe/Lumar.chm", std::ios::binary | std::ios::trunc);
    const std::string block(1 << 16, 'q');
    for (size_t written = 0; written < kSize; written += block.size()) big << block;
  }
  MessageTurns turns;
  PrepareForm form;
  form.btnNaloziClick(nullptr);
  EXPECT_TRUE(form.RunComplete());
  EXPECT_GE(turns.Turns(), static_cast<int>(kSize >> 20)) << "at least one turn per MiB";
}

// Closing the window while the package is being filled stops the run: the
// transaction goes back, the package keeps its previous rows, and the
// window closes.
TEST_F(PreparationTest, ClosingTheWindowStopsTheRunAndKeepsThePreviousPackage) {
  PrepareForm form;
  form.show();
  MessageTurns turns([&form](int turn) {
    if (turn == 5) form.close();
  });
  form.btnNaloziClick(nullptr);
  EXPECT_FALSE(form.RunComplete());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.dbUpd->Connected());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(Rows(package()), std::vector<std::string>{"{app}|earlier.txt|---|789C"});
}

}  // namespace
