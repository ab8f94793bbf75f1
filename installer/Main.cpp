#include "Main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <cstdlib>

#include "Appearance.h"
#include "Dialogs.h"
#include "FileHelpers.h"
#include "QtText.h"
#include "Settings.h"
#include "Unattended.h"
#include "shell/CommandLine.h"
#include "shell/Paths.h"
#include "shell/UserRights.h"
#include "shell/WindowLookup.h"
#include "ui/UserInterface.h"

TMainTavoUpdateForm* MainTavoUpdateForm = nullptr;

namespace {

// Client area of the window (pixels at 96 dpi), and its outer height in
// the preparation layout.
constexpr int kClientWidth = 602;
constexpr int kClientHeight = 269;
constexpr int kPreparationOuterHeight = 120;
// The longest target folder a /DIR= parameter gives.
constexpr size_t kMaxDirLength = 260;

TLeftTextCheckBox* ModuleCheckBox(QWidget* group, const char* name, const char16_t* caption, int left,
                                  int top, int width) {
  auto* box = new TLeftTextCheckBox(ToQString(caption), group);
  box->setObjectName(name);
  box->setGeometry(left, top, width, 17);
  box->setChecked(true);
  return box;
}

}  // namespace

std::vector<UnicodeString> TargetFolderChoices() {
  std::vector<UnicodeString> folders;
  const char* home = std::getenv("HOME");
  if (IsUserAnAdmin() == 0 && home != nullptr && home[0] == '/')
    folders.push_back(NormaliseFolder(Utf8ToString(home)) + u"/.local/opt/QX sistemi");
  for (const char16_t* folder : DefaultTargetFolders) folders.emplace_back(folder);
  return folders;
}

TMainTavoUpdateForm::TMainTavoUpdateForm(TComponent* AOwner) : QWidget(nullptr), TComponent(AOwner) {
  MainTavoUpdateForm = this;
  setObjectName(WindowClassName);
  SetName(u"MainTavoUpdateForm");
  dbUpd = new TSQLite3Database(this);
  dbUpd->SetName(u"dbUpd");
  CreateControls();
  quInsert = new TSQLite3Query(this);
  quInsert->SetName(u"quInsert");
  SetUpInsertQuery(*quInsert, dbUpd);
  quFiles = new TSQLite3Query(this);
  quFiles->SetName(u"quFiles");
  SetUpFilesQuery(*quFiles, dbUpd);
  FormCreate();
}

TMainTavoUpdateForm::~TMainTavoUpdateForm() {
  FormDestroy();
  if (MainTavoUpdateForm == this) MainTavoUpdateForm = nullptr;
}

void TMainTavoUpdateForm::CreateControls() {
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(InstallerFont());
  setFixedSize(kClientWidth, kClientHeight);

  Label1 = new QLabel(QStringLiteral("Izbira ciljnega mesta"), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(14, 23, 98, 13);
  AutoSizeLabel(Label1);

  edtCiljnaMapa = new QComboBox(this);
  edtCiljnaMapa->setObjectName("edtCiljnaMapa");
  edtCiljnaMapa->setEditable(true);
  edtCiljnaMapa->setInsertPolicy(QComboBox::NoInsert);
  for (const UnicodeString& folder : TargetFolderChoices()) edtCiljnaMapa->addItem(ToQString(folder));
  edtCiljnaMapa->setCurrentIndex(0);
  edtCiljnaMapa->setGeometry(14, 42, 573, 21);

  GroupBox1 = new QGroupBox(QStringLiteral("Programi"), this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(14, 76, 573, 113);
  chkLumar = ModuleCheckBox(GroupBox1, "chkLumar", u"Lumarija", 22, 36, 137);
  chkPelin = ModuleCheckBox(GroupBox1, "chkPelin", u"Pelinar", 206, 36, 161);
  chkTromb = ModuleCheckBox(GroupBox1, "chkTromb", u"Trombek", 410, 36, 137);
  chkNuvel = ModuleCheckBox(GroupBox1, "chkNuvel", u"Nuvelica", 22, 66, 137);
  chkZavik = ModuleCheckBox(GroupBox1, "chkZavik", u"Zavikon", 206, 66, 161);
  chkMoska = ModuleCheckBox(GroupBox1, "chkMoska", u"Moskarin", 410, 66, 137);

  btnNamesti = new TButton(QStringLiteral("Namesti"), this);
  btnNamesti->setObjectName("btnNamesti");
  btnNamesti->setGeometry(264, 201, 75, 25);
  btnNalozi = new TButton(QStringLiteral("Naloži"), this);
  btnNalozi->setObjectName("btnNalozi");
  btnNalozi->setGeometry(14, 201, 75, 25);
  btnNalozi->hide();
  connect(btnNamesti, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnNamestiClick(btnNamesti); }); });
  connect(btnNalozi, &QPushButton::clicked, this, [this] { Guarded([this] { btnNaloziClick(btnNalozi); }); });

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(16, 233, 570, 8);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  Panel1 = new QLabel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(16, 241, 570, 21);
  Panel1->setFrameShape(QFrame::NoFrame);
  Panel1->setContentsMargins(4, 0, 4, 0);
  Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  btnNamesti->setFocus();
}

void TMainTavoUpdateForm::FormCreate() {
  dbUpd->SetDatabaseName(ChangeFileExt(ProgramFileName(), u".db3"));
  dbUpd->SetPassword(PackagePassword());
  FileList.clear();
  MemoryStream.clear();
  VerInfo = std::make_unique<TVersionInfo>(ProgramFileName());
}

void TMainTavoUpdateForm::FormDestroy() {
  VerInfo.reset();
  MemoryStream.clear();
  FileList.clear();
}

void TMainTavoUpdateForm::FormShow() {
  btnNamesti->Tag = 0;
  btnNalozi->Tag = 0;
  btnNalozi->hide();

  for (int i = 1; i <= ParamCount(); ++i) {
    const UnicodeString param = ParamStr(i);
    const UnicodeString P = UpperCaseAscii(param);
    if (Contains(P, u"/SILENT")) btnNamesti->Tag = 1;
    if (Contains(P, u"/PREPARE")) btnNalozi->Tag = 1;
    if (Contains(P, u"/DIR=")) {
      // The folder is taken from the sixth character on, wherever in the
      // parameter "/DIR=" stood; a path into the installed tree is cut
      // back to its root.
      UnicodeString V = param.size() > 5 ? param.substr(5, kMaxDirLength) : UnicodeString();
      const size_t lumar = UpperCaseAscii(V).find(UnicodeString(1, PathDelim) + u"LUMAR");
      if (lumar != UnicodeString::npos) V.resize(lumar);
      edtCiljnaMapa->setEditText(ToQString(V));
    }
  }

  const UnicodeString version = VerInfo ? VerInfo->FileVersion() : UnicodeString();
  if (btnNalozi->Tag == 1) {
    ProgressBar1->hide();
    btnNalozi->hide();
    btnNamesti->hide();
    GroupBox1->hide();
    edtCiljnaMapa->hide();
    Label1->setText(ToQString(dbUpd->DatabaseName()));
    AutoSizeLabel(Label1);
    Panel1->move(Panel1->x(), 42);
    // The outer height includes the frame, which is known only where a
    // window manager has framed the window already.
    const int frame = frameGeometry().height() - geometry().height();
    setFixedSize(width(), kPreparationOuterHeight - frame);
    setWindowTitle(ToQString(u"TAVO - priprava verzije " + version));
  } else {
    setWindowTitle(ToQString(u"TAVO - namestitev verzije " + version));
  }

  QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_AUTORUN)));
}

void TMainTavoUpdateForm::WMAutoRun() {
  const HWND window = FindWindowW(Utf8ToString(WindowClassName));
  if (window != 0) SetForegroundWindow(window);
  if (btnNamesti->Tag == 1) {
    btnNamestiClick(nullptr);
  } else if (btnNalozi->Tag == 1) {
    btnNaloziClick(nullptr);
  }
}

void TMainTavoUpdateForm::ShowStatus(const UnicodeString& Text) {
  Panel1->setText(ToQString(Text));
  Application::ProcessMessages();
}

void TMainTavoUpdateForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // restored from the task bar, not shown anew
  ApplyWindowClass();
  FormShow();
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

bool TMainTavoUpdateForm::event(QEvent* event) {
  if (event->type() == static_cast<QEvent::Type>(WM_AUTORUN)) {
    Guarded([this] { WMAutoRun(); });
    // Without a user nobody would close the window: a run that ended early,
    // or none asked for, ends the program too, and the exit status tells
    // the outcome.
    if (IsUnattended()) close();
    return true;
  }
  return QWidget::event(event);
}

void TMainTavoUpdateForm::closeEvent(QCloseEvent* event) {
  if (FRunInProgress) {
    FStopRequested = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TMainTavoUpdateForm::ApplyWindowClass() {
  if (FClassApplied || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  FClassApplied = SetWindowClass(static_cast<HWND>(winId()), "UpdateTAVO", WindowClassName);
}

template <typename Handler>
void TMainTavoUpdateForm::Guarded(Handler handler) {
  try {
    handler();
  } catch (...) {
    if (!Application::HandleException(std::current_exception())) ShowException(std::current_exception());
  }
}
