// The main window TMainTavoUpdateForm, the only window of the installer:
// the target folder, the six module check boxes, the buttons of the two
// runs, the progress bar and the status line. The command line decides its
// layout and whether a run starts by itself once the window is shown.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "Controls.h"
#include "VersionInfo.h"
#include "component/Component.h"
#include "qx_SQLite3.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;

// The window message that starts a run once the window is shown, and the
// base of the program's own messages.
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_AUTORUN = WM_USER + 1;

// The two folders offered as the target of the installation; the first is
// selected.
inline constexpr const char16_t* DefaultTargetFolders[] = {u"/var/opt/QX sistemi", u"/opt/QX sistemi"};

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
  QProgressBar* ProgressBar1;
  QLabel* Panel1;  // the status line

 protected:
  // The two runs, started by the buttons or by WMAutoRun (Sender null).
  virtual void btnNamestiClick(QObject* Sender);
  virtual void btnNaloziClick(QObject* Sender);

  // Reads the command line, sets the layout and the caption, and posts
  // WM_AUTORUN to the window itself.
  void FormShow();
  // Brings the window to the front and starts the run the command line
  // asked for, if any.
  void WMAutoRun();

  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

  std::vector<UnicodeString> FileList;    // source files of the preparation run
  std::unique_ptr<TVersionInfo> VerInfo;  // the program's own version
  std::vector<uint8_t> MemoryStream;      // one source file during preparation

 private:
  void FormCreate();
  void FormDestroy();
  void CreateControls();
  // Sets the window's class before it is first mapped (X11 only).
  void ApplyWindowClass();
  // Runs a handler; an error it raises goes to the application's display.
  template <typename Handler>
  void Guarded(Handler handler);

  bool FClassApplied = false;
};

// The program's main window, while it exists.
extern TMainTavoUpdateForm* MainTavoUpdateForm;
