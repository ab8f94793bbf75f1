// The installation run: what the button "Namesti" starts. It refuses while
// a program of the suite is open, opens the package and checks every row's
// destination before anything changes, makes the folder tree, clears old
// files, unpacks every selected row of the package with its attributes,
// then makes the desktop folder and tells the outcome. It reports to the
// window through IRunView and asks through the message dialogs; it knows
// nothing of the window's controls.
#pragma once

#include <memory>

#include "Package.h"
#include "RunView.h"
#include "files/FolderHandle.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

struct TInstallFolders;

class TInstallationRun {
 public:
  // Package: the connection to the package, closed, with its file and
  // password set; Files: the reading query on it (SetUpFilesQuery). Both
  // and the view must outlive the run.
  TInstallationRun(TSQLite3Database& Package, TSQLite3Query& Files, IRunView& View);
  ~TInstallationRun();
  TInstallationRun(const TInstallationRun&) = delete;
  TInstallationRun& operator=(const TInstallationRun&) = delete;

  // Installs into the target folder as the user typed it (made absolute,
  // without a trailing separator). A refusal (a program of the suite open,
  // no package, no target folder or desktop, a package that is not valid, a
  // folder that cannot be made) is an error dialog, and the run ends with
  // nothing changed and the window open. Otherwise the walk ends with the
  // summary or with "Namestitev TAVO ni bila uspešna!" (the user closed the
  // window during it), and the window is closed. Any other failure is
  // raised, with the package closed and the install button enabled again.
  void Execute(const UnicodeString& TargetFolder);

  // True once the run walked every row and made the desktop folder.
  bool Complete() const { return FComplete; }

 private:
  // The package opened for reading, with a bound on the work of each
  // statement step and on the size of each value it reads; closed again,
  // with the bound taken off.
  void OpenPackage();
  void ClosePackage();
  // Runs one step of a reading statement under the bound on its work.
  template <typename Step>
  auto BoundedStep(Step step);
  // Checks the package before anything changes: FILES an ordinary table,
  // and every row's destination inside the target folder or the desktop.
  // Answers the refusal's text, or empty text.
  UnicodeString CheckPackage(const UnicodeString& TargetFolder, const UnicodeString& DesktopPath, int& RowCount);
  // The walk over the package's rows; answers the number of rows walked.
  int WalkPackage(TInstallFolders& Folders, const UnicodeString& TargetFolder, const UnicodeString& DesktopPath);
  // Writes the current row's file into its folder.
  void WriteCurrentFile(const TFolderHandle& Folder, const UnicodeString& DestName, const UnicodeString& Attribs);

  TSQLite3Database& FPackage;
  TSQLite3Query& FFiles;
  IRunView& FView;
  bool FComplete = false;
  int FProgressMax = 1;  // the end of the progress bar
  std::unique_ptr<TPackageExpander> FExpander;  // made for the first file
  int FProgressCalls = 0;                       // progress callbacks of the current step
  bool FWorkBoundHit = false;                   // a step of the run was stopped
};

// The summary of a complete installation: the rows walked out of the
// package's rows and where the programs are; where Wine, which runs the
// suite's programs here, is not installed, a sentence that says so.
UnicodeString InstallationSummary(int Walked, int RowCount);
