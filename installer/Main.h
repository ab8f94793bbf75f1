// The main window TMainTavoUpdateForm, the only window of the installer:
// the target folder, the six module check boxes, the buttons of the two
// runs, the progress bar and the status line. The command line decides its
// layout and whether a run starts by itself once the window is shown.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "Controls.h"
#include "Package.h"
#include "VersionInfo.h"
#include "component/Component.h"
#include "files/FolderHandle.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

struct TInstallFolders;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;

// The window message that starts a run once the window is shown, and the
// base of the program's own messages.
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_AUTORUN = WM_USER + 1;

// The two system folders offered as the target of the installation.
inline constexpr const char16_t* DefaultTargetFolders[] = {u"/var/opt/QX sistemi", u"/opt/QX sistemi"};
// The folders offered, the first selected: for an administrator the system
// folders; for any other user first a folder of the user's own that the
// user can create ($HOME/.local/opt/QX sistemi), as the suite's home system
// offers a folder that users may create, then the system folders.
std::vector<UnicodeString> TargetFolderChoices();

class TMainTavoUpdateForm : public QWidget, public TComponent {
 public:
  // The window's class, by which FindWindowW finds it.
  static constexpr const char* WindowClassName = "TMainTavoUpdateForm";

  explicit TMainTavoUpdateForm(TComponent* AOwner = nullptr);
  ~TMainTavoUpdateForm() override;

  // Components, in declaration order; the window owns them.
  TSQLite3Database* dbUpd;
  QLabel* Label1;
  QComboBox* edtCiljnaMapa;
  QGroupBox* GroupBox1;
  TLeftTextCheckBox* chkLumar;
  TLeftTextCheckBox* chkPelin;
  TLeftTextCheckBox* chkNuvel;
  TLeftTextCheckBox* chkZavik;
  TLeftTextCheckBox* chkTromb;
  TLeftTextCheckBox* chkMoska;
  TButton* btnNamesti;  // Tag: the auto-install flag
  TButton* btnNalozi;   // never visible; Tag: the auto-prepare flag
  TSQLite3Query* quInsert;  // inserting query of the package
  TSQLite3Query* quFiles;   // reading query of the package
  QProgressBar* ProgressBar1;
  QLabel* Panel1;  // the status line

  // True once an installation or preparation run has finished completely:
  // every row walked and the desktop folder made, or the package committed
  // and compacted. An unattended run's exit status.
  bool RunComplete() const { return FRunComplete; }
  // True while a run works; closing the window then asks it to stop.
  bool RunInProgress() const { return FRunInProgress; }

 protected:
  // The two runs, started by the buttons or by WMAutoRun (Sender null).
  // The installation unpacks the package into the target folder and makes
  // the desktop folder; the preparation refills the package from the build
  // folders.
  virtual void btnNamestiClick(QObject* Sender);
  virtual void btnNaloziClick(QObject* Sender);

  // Preparation: FileList := the plain files of the folder that match the
  // mask (emptied first with ClearFirst), in the order of the listing.
  void CollectFiles(const UnicodeString& Folder, const UnicodeString& Mask, bool ClearFirst);
  // Preparation: one package row per entry of FileList, with the
  // destination folder and the texts given (empty ones stored as NULL).
  void AddFiles(const UnicodeString& DestDir, const UnicodeString& Flags, const UnicodeString& Attribs,
                const UnicodeString& Components);

  // Reads the command line, sets the layout and the caption, and posts
  // WM_AUTORUN to the window itself.
  void FormShow();
  // Brings the window to the front and starts the run the command line
  // asked for, if any.
  void WMAutoRun();

  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  // Closing the window while a run works does not close it at once: the
  // run stops at its next safe point (an installation after the current
  // file, a preparation rolling its transaction back) and then closes the
  // window itself.
  void closeEvent(QCloseEvent* event) override;

  std::vector<UnicodeString> FileList;    // source files of the preparation run
  std::unique_ptr<TVersionInfo> VerInfo;  // the program's own version
  std::vector<uint8_t> MemoryStream;      // one source file during preparation
  std::unique_ptr<TPackageCompressor> FCompressor;  // made by the first preparation

 private:
  void FormCreate();
  void FormDestroy();
  // Installation: the package opened for reading, with a bound on the work
  // of each statement step and on the size of each value it reads; closed
  // again, with the bound taken off.
  void OpenPackage();
  void ClosePackage();
  // Runs one step of a reading statement under the bound on its work.
  template <typename Step>
  auto BoundedStep(Step step);
  // Installation: checks the package before anything changes: FILES an
  // ordinary table, and every row's destination inside the target folder or
  // the desktop. Answers the refusal's text, or empty text.
  UnicodeString CheckPackage(const UnicodeString& TargetFolder, const UnicodeString& DesktopPath, int& RowCount);
  // Installation: the walk over the package's rows; answers the number of
  // rows walked.
  int WalkPackage(TInstallFolders& Folders, const UnicodeString& TargetFolder,
                  const UnicodeString& DesktopPath);
  // Installation: writes the current row's file into its folder.
  void WriteCurrentFile(const TFolderHandle& Folder, const UnicodeString& DestName, const UnicodeString& Attribs);
  bool IsModuleChecked(TModule Module) const;
  // Installation: the desktop folder with its shortcuts and settings file.
  void CreateDesktopFolder(const TFolderHandle& Folder, const UnicodeString& TargetFolder);
  void ShowStatus(const UnicodeString& Text);
  void CreateControls();
  // Sets the window's class before it is first mapped (X11 only).
  void ApplyWindowClass();
  // Runs a handler; an error it raises goes to the application's display.
  template <typename Handler>
  void Guarded(Handler handler);

  // Marks a run in progress for its lifetime; End lets the run's handler
  // close the window itself.
  class TRunScope {
   public:
    explicit TRunScope(TMainTavoUpdateForm& Form) : FForm(Form) {
      FForm.FRunInProgress = true;
      FForm.FStopRequested = false;
    }
    ~TRunScope() { End(); }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;
    void End() { FForm.FRunInProgress = false; }

   private:
    TMainTavoUpdateForm& FForm;
  };
  // Raised inside the preparation when closing the window asked it to stop.
  struct TRunStopped {};
  // Lets the window handle its messages; raises TRunStopped when closing the
  // window asked the preparation to stop.
  void KeepPreparationAlive();

  bool FClassApplied = false;
  bool FRunComplete = false;
  bool FRunInProgress = false;
  bool FStopRequested = false;  // the window was closed during the run
  std::unique_ptr<TPackageExpander> FExpander;  // made by the first installation
  int FProgressCalls = 0;      // progress callbacks of the current step
  bool FWorkBoundHit = false;  // a step of the installation was stopped
};

// The summary of a complete installation: the rows walked out of the
// package's rows and where the programs are; where Wine, which runs the
// suite's programs here, is not installed, a sentence that says so.
UnicodeString InstallationSummary(int Walked, int RowCount);

// The program's main window, while it exists.
extern TMainTavoUpdateForm* MainTavoUpdateForm;
