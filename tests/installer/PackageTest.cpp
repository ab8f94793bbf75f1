// The rules by which the runs read a package row, the queries' statements,
// the compressor, the two settings, and the answers of the unattended mode.
#include <gtest/gtest.h>

#include "InstallerTestSupport.h"
#include "Main.h"
#include "Package.h"
#include "Settings.h"
#include "Unattended.h"
#include "files/FileAttributes.h"
#include "qx_SQLite3Functions.h"
#include "shell/CommandLine.h"

using namespace installertest;

namespace {

TEST(Package, DestinationMacrosAreExpandedOnceWithCaseCounting) {
  struct Case {
    const char16_t* destDir;
    const char16_t* folder;
  };
  const Case cases[] = {
      {u"{app}\\Lumar\\Prg", u"/srv/a\\b/Lumar/Prg"},
      {u"{app}", u"/srv/a\\b"},
      {u"{userdesktop}", u"/home/u/Desktop"},
      {u"{app}\\{app}", u"/srv/a\\b/{app}"},
      {u"{APP}\\Lumar", u"{APP}/Lumar"},
      {u"/opt/literal", u"/opt/literal"},
  };
  for (const Case& c : cases) {
    // The target folder's own backslash is kept; the package's become "/".
    EXPECT_EQ(ExpandDestDir(c.destDir, u"/srv/a\\b", u"/home/u/Desktop"), c.folder) << StringToUtf8(c.destDir);
  }
}

TEST(Package, FlagsAttributeWordsAndModulesCountCase) {
  EXPECT_TRUE(OnlyIfDoesntExist(u"a onlyifdoesntexist b"));
  EXPECT_FALSE(OnlyIfDoesntExist(u"OnlyIfDoesntExist"));
  EXPECT_FALSE(OnlyIfDoesntExist(u""));

  EXPECT_EQ(AttributesOf(u"readonly,hidden"), faReadOnly | faHidden);
  EXPECT_EQ(AttributesOf(u"systemhidden"), faSysFile | faHidden);
  EXPECT_EQ(AttributesOf(u"READONLY archive"), 0u);

  struct Case {
    const char16_t* name;
    TModule module;
  };
  const Case cases[] = {{u"Lumar.exe", mdLumar}, {u"Zavik.map", mdZavik}, {u"Pelin.", mdPelin},
                        {u"Tromb.exe", mdTromb}, {u"Nuvel.exe", mdNuvel}, {u"Moska.exe", mdMoska},
                        {u"lumar.exe", mdNone},  {u"Lumar", mdNone},      {u"Lumarija.exe", mdNone},
                        {u"Shemko.exe", mdNone}};
  for (const Case& c : cases) EXPECT_EQ(ModuleOf(c.name), c.module) << StringToUtf8(c.name);
}

TEST(Package, TheQueriesCarryTheirStatementsAndParameters) {
  TestApplication();
  SetProcessArguments({u"/opt/tavo/UpdateTAVO"});
  TMainTavoUpdateForm form;
  EXPECT_EQ(form.quInsert->SQL().Text(),
            u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)\r\n"
            u"values (:DESTDIR,:DESTNAME,:FLAGS,:ATTRIBS,:COMPONENTS,:FILE)\r\n");
  TParams& params = form.quInsert->Params();
  ASSERT_EQ(params.Count(), 6);
  const char16_t* names[] = {u"DESTDIR", u"DESTNAME", u"FLAGS", u"ATTRIBS", u"COMPONENTS", u"FILE"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(params[i].Name(), names[i]);
    EXPECT_EQ(params[i].DataType(), i < 5 ? ftString : ftBlob);
  }
  EXPECT_EQ(form.quFiles->SQL().Text(),
            u"select DESTDIR, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, uncompress(FILE) \"FILE:blob\"\r\n"
            u"from FILES\r\norder by rowid\r\n");
  EXPECT_EQ(form.quFiles->Params().Count(), 0);
  EXPECT_EQ(form.quInsert->Database(), form.dbUpd);
  EXPECT_EQ(form.quFiles->Database(), form.dbUpd);
  EXPECT_EQ(form.dbUpd->Password(), u"738196");
}

TEST(Package, TheCompressorWritesOneLevelNineStreamPerFile) {
  TPackageCompressor compressor;
  const std::string inputs[] = {"", std::string(100000, 'a'), "abc"};
  for (const std::string& input : inputs) {
    std::vector<uint8_t> packed;
    compressor.Compress(input.data(), input.size(), packed);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA) << "the header of level 9";
    const std::vector<uint8_t> back = Uncompress(packed.data(), packed.size());
    EXPECT_EQ(std::string(back.begin(), back.end()), input);
  }
}

TEST(Settings, TheEnvironmentOverridesTheBuiltInValues) {
  {
    ScopedEnv unset("TAVO_PACKAGE_PASSWORD", std::nullopt);
    EXPECT_EQ(PackagePassword(), u"738196");
  }
  {
    ScopedEnv empty("TAVO_PACKAGE_PASSWORD", "");
    EXPECT_EQ(PackagePassword(), u"738196");
  }
  {
    ScopedEnv other("TAVO_PACKAGE_PASSWORD", "geslo ž");
    EXPECT_EQ(PackagePassword(), u"geslo ž");
  }
  ScopedEnv home("HOME", "/home/maker");
  {
    ScopedEnv unset("TAVO_BUILD_ROOT", std::nullopt);
    EXPECT_EQ(BuildRoot(), u"/home/maker");
  }
  ScopedEnv root("TAVO_BUILD_ROOT", "/srv/build/");
  EXPECT_EQ(BuildRoot(), u"/srv/build");
}

TEST(Unattended, AnswersEveryDialogWithoutTheUser) {
  TestApplication();
  struct Case {
    const char* what;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int retryAttempt;
    TModalResult answer;
  };
  const Case cases[] = {
      {"a message", mtInformation, {mbOK}, 0, mrOk},
      {"an error", mtError, {mbOK}, 0, mrOk},
      {"the elevation question", mtConfirmation, {mbYes, mbNo}, 0, mrNo},
      {"the first retry", mtConfirmation, {mbYes, mbNo}, 1, mrYes},
      {"the tenth retry", mtConfirmation, {mbYes, mbNo}, 10, mrYes},
      {"the eleventh retry", mtConfirmation, {mbYes, mbNo}, 11, mrNo},
  };
  SetMessageDialogHandler([](QMessageBox& dialog) { return UnattendedAnswer(dialog); });
  for (const Case& c : cases) {
    const TModalResult answer =
        c.retryAttempt > 0 ? RetryDlg(u"text", c.retryAttempt) : MessageDlg(u"text", c.type, c.buttons);
    EXPECT_EQ(answer, c.answer) << c.what;
  }
  SetMessageDialogHandler(nullptr);

  const std::vector<std::pair<std::vector<UnicodeString>, bool>> params = {
      {{u"p", u"/SILENT"}, false}, {{u"p", u"/suppressmsgboxes"}, true}, {{u"p", u"/X", u"x/SUPPRESSMSGBOXESy"}, true}};
  for (const auto& [args, requested] : params) {
    SetProcessArguments(args);
    EXPECT_EQ(UnattendedRequested(), requested);
  }
}

}  // namespace
