// The main window under Qt's offscreen platform: the controls at their
// places, the captions whole, the command-line parameters, both layouts,
// and the run that the posted WM_AUTORUN starts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <filesystem>
#include <optional>

#include "InstallerTestSupport.h"
#include "Main.h"
#include "QtText.h"
#include "shell/CommandLine.h"
#include "shell/UserRights.h"

using namespace installertest;

namespace {

const char16_t* const kProgram = u"/opt/tavo/UpdateTAVO";

// Records the runs instead of doing them.
class TestForm : public TMainTavoUpdateForm {
 public:
  int installRuns = 0;
  int prepareRuns = 0;
  bool lastSenderWasNull = false;

 protected:
  void btnNamestiClick(QObject* Sender) override {
    ++installRuns;
    lastSenderWasNull = Sender == nullptr;
  }
  void btnNaloziClick(QObject* Sender) override {
    ++prepareRuns;
    lastSenderWasNull = Sender == nullptr;
  }
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    SetProgramFileName(kProgram);
  }
  void TearDown() override { SetProgramFileName(u""); }

  // Makes the window for these parameters, shows it and lets the posted
  // message arrive.
  std::unique_ptr<TestForm> Show(std::vector<UnicodeString> params) {
    params.insert(params.begin(), kProgram);
    SetProcessArguments(params);
    auto form = std::make_unique<TestForm>();
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
};

int TextWidth(const QWidget* w, const QString& text) {
  return QFontMetrics(w->font()).horizontalAdvance(text);
}

TEST_F(FormTest, ControlsSitAtTheirPlacesWithTheirCaptionsWhole) {
  auto form = Show({});
  if (std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf")) {
    EXPECT_TRUE(HasTahoma());
  }
  EXPECT_EQ(form->font().pixelSize(), 11);

  EXPECT_EQ(form->size(), QSize(602, 269));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form->windowTitle(), "TAVO - namestitev verzije 1.0.0.0");

  struct Place {
    const QWidget* control;
    QRect rect;
  };
  const Place places[] = {
      {form->edtCiljnaMapa, {14, 42, 573, 21}}, {form->GroupBox1, {14, 76, 573, 113}},
      {form->chkLumar, {22, 36, 137, 17}},      {form->chkPelin, {206, 36, 161, 17}},
      {form->chkTromb, {410, 36, 137, 17}},     {form->chkNuvel, {22, 66, 137, 17}},
      {form->chkZavik, {206, 66, 161, 17}},     {form->chkMoska, {410, 66, 137, 17}},
      {form->btnNamesti, {264, 201, 75, 25}},   {form->btnNalozi, {14, 201, 75, 25}},
      {form->ProgressBar1, {16, 233, 570, 8}},  {form->Panel1, {16, 241, 570, 21}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.control->objectName().toStdString());
    EXPECT_EQ(p.control->geometry(), p.rect);
  }

  // The label is sized to its text, as wide as listed or, where the font
  // runs wider than Windows' Tahoma, as wide as its text.
  EXPECT_EQ(form->Label1->text(), "Izbira ciljnega mesta");
  EXPECT_EQ(form->Label1->pos(), QPoint(14, 23));
  EXPECT_EQ(form->Label1->height(), 13);
  EXPECT_EQ(form->Label1->width(), std::max(98, TextWidth(form->Label1, form->Label1->text())));

  // Every caption fits into the room its control gives it.
  QStyle* style = form->style();
  EXPECT_EQ(form->GroupBox1->title(), "Programi");
  EXPECT_LE(TextWidth(form->GroupBox1, "Programi") + 16, form->GroupBox1->width());
  const int box =
      style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  for (const QCheckBox* c :
       {form->chkLumar, form->chkPelin, form->chkTromb, form->chkNuvel, form->chkZavik, form->chkMoska}) {
    EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_LE(TextWidth(c, c->text()) + box, c->width()) << c->text().toStdString();
  }
  for (const QPushButton* b : {form->btnNamesti, form->btnNalozi}) {
    EXPECT_LE(TextWidth(b, b->text()) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin), b->width());
  }
  EXPECT_EQ(form->edtCiljnaMapa->count(), 2);
  EXPECT_EQ(form->edtCiljnaMapa->itemText(1), "/opt/QX sistemi");
  EXPECT_EQ(form->edtCiljnaMapa->currentIndex(), 0);
  EXPECT_TRUE(form->edtCiljnaMapa->isEditable());
  EXPECT_TRUE(form->Panel1->text().isEmpty());
  EXPECT_EQ(form->Panel1->contentsMargins(), QMargins(4, 0, 4, 0));

  EXPECT_TRUE(form->btnNamesti->isVisible());
  EXPECT_FALSE(form->btnNalozi->isVisible());
  EXPECT_EQ(form->focusWidget(), form->btnNamesti);
  EXPECT_EQ(form->dbUpd->DatabaseName(), u"/opt/tavo/UpdateTAVO.db3");
  EXPECT_EQ(form->dbUpd->Owner(), form.get());
  EXPECT_EQ(form->installRuns + form->prepareRuns, 0) << "nothing starts without a parameter";

  form->grab().save(QString::fromStdString(ArtefactPath("UpdateTAVO-offscreen-install.png")));
}

// A normal user gets a folder of the user's own first; an administrator
// the two system folders.
TEST_F(FormTest, TheFirstTargetFolderIsOneTheUserCanCreate) {
  struct Case {
    bool admin;
    std::optional<std::string> home;
    std::vector<UnicodeString> folders;
  };
  const Case cases[] = {
      {false, "/home/ana", {u"/home/ana/.local/opt/QX sistemi", u"/var/opt/QX sistemi", u"/opt/QX sistemi"}},
      {false, "/home/ana/", {u"/home/ana/.local/opt/QX sistemi", u"/var/opt/QX sistemi", u"/opt/QX sistemi"}},
      {false, std::nullopt, {u"/var/opt/QX sistemi", u"/opt/QX sistemi"}},
      {true, "/root", {u"/var/opt/QX sistemi", u"/opt/QX sistemi"}},
  };
  for (const Case& c : cases) {
    SetUserAnAdminOverride(c.admin);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(TargetFolderChoices(), c.folders) << c.home.value_or("no HOME");
    auto form = Show({});
    EXPECT_EQ(FromQString(form->edtCiljnaMapa->currentText()), c.folders.front());
    EXPECT_EQ(form->edtCiljnaMapa->count(), static_cast<int>(c.folders.size()));
  }
  SetUserAnAdminOverride(std::nullopt);
}

TEST_F(FormTest, ThePreparationLayoutShowsThePackage) {
  auto form = Show({u"/PREPARE"});
  EXPECT_EQ(form->windowTitle(), "TAVO - priprava verzije 1.0.0.0");
  for (const QWidget* hidden : std::initializer_list<const QWidget*>{
           form->ProgressBar1, form->btnNalozi, form->btnNamesti, form->GroupBox1, form->edtCiljnaMapa}) {
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  }
  EXPECT_EQ(form->Label1->text(), "/opt/tavo/UpdateTAVO.db3");
  EXPECT_LE(TextWidth(form->Label1, form->Label1->text()), form->Label1->width());
  EXPECT_EQ(form->Panel1->geometry(), QRect(16, 42, 570, 21));
  EXPECT_EQ(form->frameGeometry().height(), 120);
  EXPECT_EQ(form->prepareRuns, 1);
  EXPECT_TRUE(form->lastSenderWasNull);

  form->grab().save(QString::fromStdString(ArtefactPath("UpdateTAVO-offscreen-prepare.png")));
}

TEST_F(FormTest, TheParametersChooseTheRunAndTheTargetFolder) {
  const std::u16string longFolder = u"/" + std::u16string(299, u'x');
  struct Case {
    std::vector<UnicodeString> params;
    int installRuns;
    int prepareRuns;
    bool preparationLayout;
    std::u16string folder;
  };
  const Case cases[] = {
      {{}, 0, 0, false, u"/var/opt/QX sistemi"},
      {{u"/SILENT"}, 1, 0, false, u"/var/opt/QX sistemi"},
      {{u"/silent"}, 1, 0, false, u"/var/opt/QX sistemi"},
      {{u"/PREPARE"}, 0, 1, true, u"/var/opt/QX sistemi"},
      // Both: the preparation layout, but the installation starts.
      {{u"/SILENT", u"/PREPARE"}, 1, 0, true, u"/var/opt/QX sistemi"},
      {{u"/dir=/srv/Apps/Lumar/Prg"}, 0, 0, false, u"/srv/Apps"},
      {{u"/DIR=/srv/Apps/lumarija"}, 0, 0, false, u"/srv/Apps"},
      {{u"/DIR=/srv/Apps/"}, 0, 0, false, u"/srv/Apps/"},
      {{u"/DIR=/a", u"/SILENT", u"/DIR=/b c"}, 1, 0, false, u"/b c"},
      // The folder starts at the sixth character, wherever "/DIR=" stood.
      {{u"xx/DIR=/abc"}, 0, 0, false, u"R=/abc"},
      {{u"/DIR=" + longFolder}, 0, 0, false, longFolder.substr(0, 260)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.params.empty() ? u"(none)" : c.params.front()));
    auto form = Show(c.params);
    EXPECT_EQ(form->installRuns, c.installRuns);
    EXPECT_EQ(form->prepareRuns, c.prepareRuns);
    EXPECT_EQ(form->btnNamesti->Tag, c.installRuns);
    EXPECT_EQ(form->GroupBox1->isVisible(), !c.preparationLayout);
    EXPECT_EQ(FromQString(form->edtCiljnaMapa->currentText()), c.folder);
  }
}

}  // namespace
