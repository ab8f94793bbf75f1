// The main window TMainTavoUpdateForm, the only window of the installer:
// the target folder, the six module check boxes, the buttons of the two
// runs, the progress bar and the status line. The command line decides its
// layout and whether a run starts by itself once the window is shown. The
// runs themselves are InstallationRun and PreparationRun; the window's
// handlers fill their inputs from the controls and are their view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Package.h"
#include "RunView.h"
#include "VersionInfo.h"
#include "controls/Controls.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

// The window message that starts a run once the window is shown: the first
// of the program's own messages (controls/Controls.h).
inline constexpr uint32_t WM_AUTORUN = WM_USER + 1;

// The two system folders offered as the target of the installation: on
// Windows the folder of programs' shared data, which users may create in,
// first, then that of 32-bit programs.
#if defined(_WIN32)
inline constexpr const char16_t* DefaultTargetFolders[] = {u"C:\\ProgramData\\QX sistemi",
                                                           u"C:\\Program Files (x86)\\QX sistemi"};
#else
inline constexpr const char16_t* DefaultTargetFolders[] = {u"/var/opt/QX sistemi", u"/opt/QX sistemi"};
#endif
// The folders offered, the first selected. On Windows the two system
// folders, for every user. On Linux, for an administrator the system
// folders; for any other user first a folder of the user's own that the
// user can create ($HOME/.local/opt/QX sistemi), as Windows offers a folder
// that users may create, then the system folders.
std::vector<UnicodeString> TargetFolderChoices();

class TMainTavoUpdateForm : public TForm, private IRunView {
 public:
  // The window's class, by which FindWindowW finds it.
  static constexpr const char16_t* WindowClassName = u"TMainTavoUpdateForm";

  explicit TMainTavoUpdateForm(TComponent* AOwner = nullptr);
  ~TMainTavoUpdateForm() override;

  // Components, in declaration order; the window owns them.
  TSQLite3Database* dbUpd;
  TLabel* Label1;
  TComboBox* edtCiljnaMapa;
  TGroupBox* GroupBox1;
  TCheckBox* chkLumar;
  TCheckBox* chkPelin;
  TCheckBox* chkNuvel;
  TCheckBox* chkZavik;
  TCheckBox* chkTromb;
  TCheckBox* chkMoska;
  TButton* btnNamesti;      // Tag: the auto-install flag
  TButton* btnNalozi;       // never visible; Tag: the auto-prepare flag
  TSQLite3Query* quInsert;  // inserting query of the package
  TSQLite3Query* quFiles;   // reading query of the package
  TProgressBar* ProgressBar1;
  TPanel* Panel1;  // the status line

  // True once an installation or preparation run has finished completely:
  // every row walked and the desktop folder made, or the package committed
  // and compacted. An unattended run's exit status.
  bool RunComplete() const { return FRunComplete; }
  // True while a run works; closing the window then asks it to stop.
  bool RunInProgress() const { return FRunInProgress; }

 protected:
  // The two runs, started by the buttons or by WMAutoRun (Sender null):
  // each fills its run's inputs from the controls (the target folder, the
  // build root, the auto-prepare flag) and runs it with the window as its
  // view.
  virtual void btnNamestiClick(TObject* Sender);
  virtual void btnNaloziClick(TObject* Sender);

  // Reads the command line, sets the layout and the caption, and posts
  // WM_AUTORUN to the window itself.
  void FormShow(TObject* Sender);
  // Closing the window while a run works does not close it at once: the
  // run stops at its next safe point (an installation after the current
  // file, a preparation rolling its transaction back) and then closes the
  // window itself.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  // Brings the window to the front and starts the run the command line
  // asked for, if any.
  void WMAutoRun();
  void Dispatch(uint32_t Msg) override;

  std::unique_ptr<TVersionInfo> VerInfo;  // the program's own version

 private:
  void FormCreate();
  void FormDestroy();
  void CreateControls();
  TCheckBox* ModuleCheckBox(const UnicodeString& Name, const UnicodeString& Caption, int Left, int Top,
                            int Width);
  // Runs a handler; an error it raises goes to the application's display.
  template <typename Handler>
  void Guarded(Handler handler);

  // The view of the runs.
  void ShowStatus(const UnicodeString& Text) override;
  void SetProgressRange(int Max) override;
  void SetProgress(int Position) override;
  void SetInstallEnabled(bool Enabled) override;
  void ProcessMessages() override;
  bool IsModuleChecked(TModule Module) const override;
  bool StopRequested() const override { return FStopRequested; }
  void CloseWindow() override;

  // Marks a run in progress for its lifetime.
  class TRunScope {
   public:
    explicit TRunScope(TMainTavoUpdateForm& Form) : FForm(Form) {
      FForm.FRunInProgress = true;
      FForm.FStopRequested = false;
    }
    ~TRunScope() { FForm.FRunInProgress = false; }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

   private:
    TMainTavoUpdateForm& FForm;
  };

  bool FRunComplete = false;
  bool FRunInProgress = false;
  bool FStopRequested = false;  // the window was closed during the run
};

// The program's main window, while it exists.
extern TMainTavoUpdateForm* MainTavoUpdateForm;
