// The main window under Qt's offscreen platform: the controls at their
// places, the captions whole, the command-line parameters, both layouts,
// the run that the posted WM_AUTORUN starts, and the handlers as the runs'
// adapters: the inputs taken from the controls, the window as the view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "InstallerTestSupport.h"
#include "Main.h"
#include "PackageSupport.h"
#include "TestSupport.h"
#include "controls/qt/QtControls.h"
#include "shell/CommandLine.h"
#include "shell/UserRights.h"
#include "ui/UserInterface.h"

namespace fs = std::filesystem;
using namespace installertest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const char16_t* const kProgram = u"/opt/tavo/UpdateTAVO";

// Records the runs instead of doing them.
class TestForm : public TMainTavoUpdateForm {
 public:
  int installRuns = 0;
  int prepareRuns = 0;
  bool lastSenderWasNull = false;

 protected:
  void btnNamestiClick(TObject* Sender) override {
    ++installRuns;
    lastSenderWasNull = Sender == nullptr;
  }
  void btnNaloziClick(TObject* Sender) override {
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
    form->Show();
    QCoreApplication::processEvents();
    return form;
  }
};

int TextWidth(const QWidget* w, const QString& text) {
  return QFontMetrics(w->font()).horizontalAdvance(text);
}

// The widget that draws a control, as the kind of widget it is.
template <typename Widget = QWidget>
Widget* W(const TControl* control) {
  auto* widget = qobject_cast<Widget*>(WidgetOf(*control));
  EXPECT_NE(widget, nullptr) << StringToUtf8(control->Name());
  return widget;
}

TEST_F(FormTest, ControlsSitAtTheirPlacesWithTheirCaptionsWhole) {
  auto form = Show({});
  QWidget* window = W(form.get());
  if (std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf")) {
    EXPECT_TRUE(HasTahoma());
  }
  EXPECT_EQ(window->font().pixelSize(), 11);

  EXPECT_EQ(window->size(), QSize(602, 269));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(window->windowTitle(), "TAVO - namestitev verzije 1.0.0.0");

  struct Place {
    const TControl* control;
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
    SCOPED_TRACE(StringToUtf8(p.control->Name()));
    EXPECT_EQ(W(p.control)->geometry(), p.rect);
  }

  // The label is sized to its text, as wide as listed or, where the font
  // runs wider than Windows' Tahoma, as wide as its text.
  auto* label = W<QLabel>(form->Label1);
  EXPECT_EQ(label->text(), "Izbira ciljnega mesta");
  EXPECT_EQ(label->pos(), QPoint(14, 23));
  EXPECT_EQ(label->height(), 13);
  EXPECT_EQ(label->width(), std::max(98, TextWidth(label, label->text())));

  // Every caption fits into the room its control gives it.
  QStyle* style = window->style();
  auto* group = W<QGroupBox>(form->GroupBox1);
  EXPECT_EQ(group->title(), "Programi");
  EXPECT_LE(TextWidth(group, "Programi") + 16, group->width());
  const int box =
      style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  for (const TCheckBox* check :
       {form->chkLumar, form->chkPelin, form->chkTromb, form->chkNuvel, form->chkZavik, form->chkMoska}) {
    const auto* c = W<QCheckBox>(check);
    EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_LE(TextWidth(c, c->text()) + box, c->width()) << c->text().toStdString();
  }
  for (const TButton* button : {form->btnNamesti, form->btnNalozi}) {
    const auto* b = W<QPushButton>(button);
    EXPECT_LE(TextWidth(b, b->text()) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin), b->width());
  }
  auto* combo = W<QComboBox>(form->edtCiljnaMapa);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), "/opt/QX sistemi");
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_TRUE(combo->isEditable());
  auto* panel = W<QLabel>(form->Panel1);
  EXPECT_TRUE(panel->text().isEmpty());
  EXPECT_EQ(panel->contentsMargins(), QMargins(4, 0, 4, 0));

  EXPECT_TRUE(W(form->btnNamesti)->isVisible());
  EXPECT_FALSE(W(form->btnNalozi)->isVisible());
  EXPECT_EQ(window->focusWidget(), W(form->btnNamesti));
  EXPECT_EQ(form->dbUpd->DatabaseName(), u"/opt/tavo/UpdateTAVO.db3");
  EXPECT_EQ(form->dbUpd->Owner(), form.get());
  EXPECT_EQ(form->installRuns + form->prepareRuns, 0) << "nothing starts without a parameter";

  window->grab().save(QString::fromStdString(ArtefactPath("UpdateTAVO-offscreen-install.png")));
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
    EXPECT_EQ(FromQString(W<QComboBox>(form->edtCiljnaMapa)->currentText()), c.folders.front());
    EXPECT_EQ(W<QComboBox>(form->edtCiljnaMapa)->count(), static_cast<int>(c.folders.size()));
  }
  SetUserAnAdminOverride(std::nullopt);
}

TEST_F(FormTest, ThePreparationLayoutShowsThePackage) {
  auto form = Show({u"/PREPARE"});
  QWidget* window = W(form.get());
  EXPECT_EQ(window->windowTitle(), "TAVO - priprava verzije 1.0.0.0");
  for (const TControl* hidden : std::initializer_list<const TControl*>{
           form->ProgressBar1, form->btnNalozi, form->btnNamesti, form->GroupBox1, form->edtCiljnaMapa}) {
    EXPECT_FALSE(W(hidden)->isVisible()) << StringToUtf8(hidden->Name());
  }
  auto* label = W<QLabel>(form->Label1);
  EXPECT_EQ(label->text(), "/opt/tavo/UpdateTAVO.db3");
  EXPECT_LE(TextWidth(label, label->text()), label->width());
  EXPECT_EQ(W(form->Panel1)->geometry(), QRect(16, 42, 570, 21));
  EXPECT_EQ(window->frameGeometry().height(), 120);
  EXPECT_EQ(form->prepareRuns, 1);
  EXPECT_TRUE(form->lastSenderWasNull);

  window->grab().save(QString::fromStdString(ArtefactPath("UpdateTAVO-offscreen-prepare.png")));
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
    EXPECT_EQ(W(form->GroupBox1)->isVisible(), !c.preparationLayout);
    EXPECT_EQ(FromQString(W<QComboBox>(form->edtCiljnaMapa)->currentText()), c.folder);
  }
}

// The window with its own handlers, reachable.
class AdapterForm : public TMainTavoUpdateForm {
 public:
  using TMainTavoUpdateForm::btnNaloziClick;
  using TMainTavoUpdateForm::btnNamestiClick;
};

// The handlers run the runs with what the controls hold: the typed target
// folder and the check boxes, read row by row; the window is their view:
// the progress bar and the status line follow the run, and closing the
// window during the walk stops it after the current file and closes it.
TEST_F(FormTest, TheInstallButtonRunsTheInstallationFromTheControls) {
  TempDir temp;
  ScopedEnv home("HOME", (temp.path() / "home").string());
  ScopedEnv desktop("XDG_DESKTOP_DIR", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv display("DISPLAY", std::nullopt);
  const fs::path program = temp.path() / "usb" / "UpdateTAVO";
  const fs::path target = temp.path() / "typed target";
  fs::create_directories(program.parent_path());
  fs::create_directories(target);
  std::vector<PackageRow> rows = {{u"{app}", u"Zavik.exe", "zavik"}};
  for (int i = 0; i < 4; ++i) rows.push_back({u"{app}", u"f" + IntToStr(i) + u".txt", "new"});
  WritePackage(fs::path(program).replace_extension(".db3"), rows);
  for (int i = 0; i < 4; ++i) WriteFile(target / ("f" + std::to_string(i) + ".txt"), "old");

  SetProgramFileName(Utf8ToString(program.string()));
  SetProcessArguments({Utf8ToString(program.string())});
  AdapterForm form;
  form.Show();
  QCoreApplication::processEvents();
  form.edtCiljnaMapa->SetText(Utf8ToString(target.string()));
  form.chkZavik->SetChecked(false);
  int turns = 0;
  std::vector<std::pair<int, QString>> seen;  // the bar and the status line at each turn
  Application::SetProcessMessagesHandler([&] {
    seen.emplace_back(W<QProgressBar>(form.ProgressBar1)->value(), W<QLabel>(form.Panel1)->text());
    EXPECT_FALSE(W(form.btnNamesti)->isEnabled()) << "during the walk";
    if (++turns == 3) form.Close();
  });
  RecordingDialogs dialogs;
  form.btnNamestiClick(form.btnNamesti);
  Application::SetProcessMessagesHandler([] { QApplication::processEvents(); });

  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Namestitev TAVO ni bila uspešna!");
  EXPECT_FALSE(form.RunComplete());
  EXPECT_FALSE(form.RunInProgress());
  EXPECT_FALSE(W(&form)->isVisible()) << "the run closed the window";
  EXPECT_TRUE(W(form.btnNamesti)->isEnabled());
  EXPECT_EQ(W<QProgressBar>(form.ProgressBar1)->maximum(), 5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(1, QString::fromStdString((target / "Zavik.exe").string())));
  EXPECT_EQ(seen[2], std::make_pair(3, QString::fromStdString((target / "f1.txt").string())));
  EXPECT_FALSE(fs::exists(target / "Zavik.exe")) << "its box is not ticked";
  EXPECT_EQ(ReadFile(target / "f1.txt"), "new");
  EXPECT_EQ(ReadFile(target / "f2.txt"), "old");
}

// Started by /PREPARE, the preparation runs by itself once the window is
// shown, fills the package from the build root of the settings, shows the
// outcome in the status line and closes the window when it is done.
TEST_F(FormTest, AStartWithPrepareFillsThePackageAndClosesTheWindow) {
  TempDir temp;
  const fs::path tree = temp.path() / "build root";
  const std::string command =
      "python3 '" QX_SOURCE_DIR "/scripts/make-demo-suite.py' '" + tree.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const fs::path program = temp.path() / "maker" / "UpdateTAVO";
  fs::create_directories(program.parent_path());
  WritePackage(fs::path(program).replace_extension(".db3"), {{u"{app}", u"earlier.txt", "an earlier row"}});
  ScopedEnv root("TAVO_BUILD_ROOT", tree.string());
  ScopedEnv display("DISPLAY", std::nullopt);
  SetProgramFileName(Utf8ToString(program.string()));
  SetProcessArguments({Utf8ToString(program.string()), u"/PREPARE"});
  RecordingDialogs dialogs;
  TMainTavoUpdateForm form;
  form.Show();
  QCoreApplication::processEvents();  // the posted WM_AUTORUN starts the run

  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(form.RunComplete());
  EXPECT_TRUE(W<QLabel>(form.Panel1)->text().startsWith("Končano: ")) << W<QLabel>(form.Panel1)->text().toStdString();
  EXPECT_FALSE(W(&form)->isVisible());
  EXPECT_FALSE(form.dbUpd->Connected());
  TSQLite3Database package;
  SetUpPackageDatabase(package, Utf8ToString(program.string()));
  EXPECT_EQ(package.IntResult(u"select count(*) from FILES"), 45);
}

}  // namespace
