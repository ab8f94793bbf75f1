/*
 * Builds the installer's window, turns the command line into its settings and starts the two runs.
 * The constructor creates the package connection first, then the controls and the two queries, and
 * FormCreate names the package file before the window is shown. FormShow keeps the automatic-run
 * flags in the buttons' Tags and posts WM_AUTORUN; Dispatch receives it and calls the same
 * handlers as the button clicks. While a run works, it calls back through the view methods, and
 * FRunInProgress and FStopRequested turn an attempt to close the window into a request to stop.
 */
#include "Main.h"

#include <cstdlib>

#include "Appearance.h"
#include "Dialogs.h"
#include "FileHelpers.h"
#include "InstallationRun.h"
#include "PreparationRun.h"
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

}  // namespace

// An unset, empty or relative HOME adds no folder of the user's own. The default folders follow in
// any case, so the list is not empty, which CreateControls relies on when it selects item 0. For
// an ordinary Linux user with HOME=/home/user, the first choice is /home/user/.local/opt/QX
// sistemi, before the two system folders.
std::vector<UnicodeString> TargetFolderChoices() {
  std::vector<UnicodeString> folders;
#if !defined(_WIN32)
  const char* home = std::getenv("HOME");
  if (platform::IsUserAnAdmin() == 0 && home != nullptr && home[0] == '/')
    folders.push_back(NormaliseFolder(Utf8ToString(home)) + u"/.local/opt/QX sistemi");
#endif
  for (const char16_t* folder : DefaultTargetFolders) folders.emplace_back(folder);
  return folders;
}

TMainTavoUpdateForm::TMainTavoUpdateForm(TComponent* AOwner) : TForm(AOwner, WindowClassName) {
  MainTavoUpdateForm = this;
  SetName(u"MainTavoUpdateForm");
  // The connection must exist before the queries, since SetUpInsertQuery and SetUpFilesQuery
  // attach them to it.
  dbUpd = new TSQLite3Database(this);
  dbUpd->SetName(u"dbUpd");
  CreateControls();
  quInsert = new TSQLite3Query(this);
  quInsert->SetName(u"quInsert");
  SetUpInsertQuery(*quInsert, dbUpd);
  quFiles = new TSQLite3Query(this);
  quFiles->SetName(u"quFiles");
  SetUpFilesQuery(*quFiles, dbUpd);
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  FormCreate();
}

TMainTavoUpdateForm::~TMainTavoUpdateForm() {
  FormDestroy();
  // A window created later has put itself in the global, and that pointer must survive this
  // destructor.
  if (MainTavoUpdateForm == this) MainTavoUpdateForm = nullptr;
}

// GroupBox1 must already exist, because it becomes the parent and Left and Top count from it. The
// box starts checked, so every module is selected unless the user clears it.
TCheckBox* TMainTavoUpdateForm::ModuleCheckBox(const UnicodeString& Name, const UnicodeString& Caption, int Left,
                                               int Top, int Width) {
  auto* box = new TCheckBox(this);
  box->SetName(Name);
  box->SetParent(GroupBox1);
  box->SetBounds(Left, Top, Width, 17);
  box->SetAlignment(taLeftJustify);
  box->SetCaption(Caption);
  box->SetChecked(true);
  return box;
}

void TMainTavoUpdateForm::CreateControls() {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetPosition(poScreenCenter);
  SetFont(InstallerFont());
  SetClientSize(kClientWidth, kClientHeight);

  Label1 = new TLabel(this);
  Label1->SetName(u"Label1");
  Label1->SetParent(this);
  Label1->SetBounds(14, 23, 98, 13);
  Label1->SetCaption(u"Izbira ciljnega mesta");

  edtCiljnaMapa = new TComboBox(this);
  edtCiljnaMapa->SetName(u"edtCiljnaMapa");
  edtCiljnaMapa->SetParent(this);
  for (const UnicodeString& folder : TargetFolderChoices()) edtCiljnaMapa->AddItem(folder);
  edtCiljnaMapa->SetItemIndex(0);
  edtCiljnaMapa->SetBounds(14, 42, 573, 21);

  GroupBox1 = new TGroupBox(this);
  GroupBox1->SetName(u"GroupBox1");
  GroupBox1->SetParent(this);
  GroupBox1->SetCaption(u"Programi");
  GroupBox1->SetBounds(14, 76, 573, 113);
  chkLumar = ModuleCheckBox(u"chkLumar", u"Lumarija", 22, 36, 137);
  chkPelin = ModuleCheckBox(u"chkPelin", u"Pelinar", 206, 36, 161);
  chkTromb = ModuleCheckBox(u"chkTromb", u"Trombek", 410, 36, 137);
  chkNuvel = ModuleCheckBox(u"chkNuvel", u"Nuvelica", 22, 66, 137);
  chkZavik = ModuleCheckBox(u"chkZavik", u"Zavikon", 206, 66, 161);
  chkMoska = ModuleCheckBox(u"chkMoska", u"Moskarin", 410, 66, 137);

  btnNamesti = new TButton(this);
  btnNamesti->SetName(u"btnNamesti");
  btnNamesti->SetParent(this);
  btnNamesti->SetCaption(u"Namesti");
  btnNamesti->SetBounds(264, 201, 75, 25);
  // Guarded keeps an error of the run from escaping into the code that raised the click.
  btnNamesti->OnClick = [this](TObject* Sender) { Guarded([this, Sender] { btnNamestiClick(Sender); }); };
  btnNalozi = new TButton(this);
  btnNalozi->SetName(u"btnNalozi");
  btnNalozi->SetParent(this);
  btnNalozi->SetCaption(u"Naloži");
  btnNalozi->SetBounds(14, 201, 75, 25);
  btnNalozi->Hide();
  btnNalozi->OnClick = [this](TObject* Sender) { Guarded([this, Sender] { btnNaloziClick(Sender); }); };

  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->SetName(u"ProgressBar1");
  ProgressBar1->SetParent(this);
  ProgressBar1->SetBounds(16, 233, 570, 8);
  ProgressBar1->SetRange(0, 100);
  ProgressBar1->SetPosition(0);

  Panel1 = new TPanel(this);
  Panel1->SetName(u"Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(16, 241, 570, 21);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetAlignment(taLeftJustify);

  btnNamesti->SetFocus();
}

void TMainTavoUpdateForm::FormCreate() {
  // The package has the program's path with another extension: C:\Setup.exe reads C:\Setup.db3.
  SetUpPackageDatabase(*dbUpd, ProgramFileName());
  VerInfo = std::make_unique<TVersionInfo>(ProgramFileName());
}

void TMainTavoUpdateForm::FormDestroy() { VerInfo.reset(); }

void TMainTavoUpdateForm::FormShow(TObject*) {
  // The flags are rebuilt from the command line at each show, so they start from zero.
  btnNamesti->Tag = 0;
  btnNalozi->Tag = 0;
  btnNalozi->Hide();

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
      // The search uses an uppercased copy and the cut is made in V, so both must have the same
      // length. For /DIR=C:\QX\Lumar\Bin, V is C:\QX\Lumar\Bin, the match is at 5 and C:\QX
      // remains.
      const size_t lumar = UpperCaseAscii(V).find(UnicodeString(1, PathDelim) + u"LUMAR");
      if (lumar != UnicodeString::npos) V.resize(lumar);
      edtCiljnaMapa->SetText(V);
    }
  }

  const UnicodeString version = VerInfo ? VerInfo->FileVersion() : UnicodeString();
  if (btnNalozi->Tag == 1) {
    ProgressBar1->Hide();
    btnNalozi->Hide();
    btnNamesti->Hide();
    GroupBox1->Hide();
    edtCiljnaMapa->Hide();
    // The label shows the package's path here, which is why FormCreate must have run before the
    // first show.
    Label1->SetCaption(dbUpd->DatabaseName());
    Panel1->SetTop(42);
    SetHeight(kPreparationOuterHeight);
    SetCaption(u"TAVO - priprava verzije " + version);
  } else {
    SetCaption(u"TAVO - namestitev verzije " + version);
  }

  // Posting lets this handler return before a run starts. The message goes out even when no run
  // was asked for, because Dispatch also uses it to end an unattended program.
  PostMessageW(WM_AUTORUN);
}

// With no run working, CanClose keeps the value it came with. During a run the close is refused
// and only noted; the run reads the note through StopRequested.
void TMainTavoUpdateForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (!FRunInProgress) return;
  FStopRequested = true;
  CanClose = false;
}

void TMainTavoUpdateForm::WMAutoRun() {
  const platform::HWND window = platform::FindWindowW(WindowClassName);
  if (window != 0) platform::SetForegroundWindow(window);
  // If the command line set both flags, only the installation starts.
  if (btnNamesti->Tag == 1) {
    btnNamestiClick(nullptr);
  } else if (btnNalozi->Tag == 1) {
    btnNaloziClick(nullptr);
  }
}

void TMainTavoUpdateForm::Dispatch(uint32_t Msg) {
  if (Msg != WM_AUTORUN) return;
  // Guarded returns even after a failed run, so the unattended close below is still reached. By
  // then TRunScope has cleared FRunInProgress, and FormCloseQuery does not refuse it.
  Guarded([this] { WMAutoRun(); });
  // Without a user nobody would close the window: a run that ended early,
  // or none asked for, ends the program too, and the exit status tells the
  // outcome.
  if (IsUnattended()) Close();
}

void TMainTavoUpdateForm::btnNamestiClick(TObject*) {
  // Cleared first and set only after Execute returns, so a run that raises an error leaves it
  // false and an earlier success cannot show through.
  FRunComplete = false;
  TRunScope scope(*this);
  TInstallationRun run(*dbUpd, *quFiles, *this);
  run.Execute(edtCiljnaMapa->Text());
  FRunComplete = run.Complete();
}

void TMainTavoUpdateForm::btnNaloziClick(TObject*) {
  FRunComplete = false;
  TRunScope scope(*this);
  TPreparationRun run(*dbUpd, *quInsert, *this);
  // The second argument is true when /PREPARE was on the command line.
  run.Execute(BuildRoot(), btnNalozi->Tag == 1);
  FRunComplete = run.Complete();
}

void TMainTavoUpdateForm::ShowStatus(const UnicodeString& Text) { Panel1->SetCaption(Text); }
void TMainTavoUpdateForm::SetProgressRange(int Max) { ProgressBar1->SetRange(0, Max); }
void TMainTavoUpdateForm::SetProgress(int Position) { ProgressBar1->SetPosition(Position); }
void TMainTavoUpdateForm::SetInstallEnabled(bool Enabled) { btnNamesti->SetEnabled(Enabled); }
// The run occupies the window's own thread, so a click on the close button reaches FormCloseQuery
// only when the run calls this.
void TMainTavoUpdateForm::ProcessMessages() { Application::ProcessMessages(); }

// ModuleOf gives mdNone for a name without a module prefix, such as Readme.txt, and the answer is
// then false whatever the boxes say.
bool TMainTavoUpdateForm::IsModuleChecked(TModule Module) const {
  switch (Module) {
    case mdLumar: return chkLumar->Checked();
    case mdZavik: return chkZavik->Checked();
    case mdPelin: return chkPelin->Checked();
    case mdTromb: return chkTromb->Checked();
    case mdNuvel: return chkNuvel->Checked();
    case mdMoska: return chkMoska->Checked();
    case mdNone: break;
  }
  return false;
}

// The run is over when it closes the window: the close goes through.
void TMainTavoUpdateForm::CloseWindow() {
  // This must come before Close, or FormCloseQuery would refuse the run's own close and record a
  // stop request instead.
  FRunInProgress = false;
  Close();
}

template <typename Handler>
void TMainTavoUpdateForm::Guarded(Handler handler) {
  try {
    handler();
  } catch (...) {
    // HandleException gets the error first; ShowException is used only when it answers false.
    if (!Application::HandleException(std::current_exception())) ShowException(std::current_exception());
  }
}
