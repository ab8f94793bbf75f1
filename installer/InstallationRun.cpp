// The installation run. The package is input from outside: anyone can
// make one. So no row may write outside the target folder or the desktop,
// no statement may run without a bound, no value is held whole in memory,
// and below the target folder and the desktop every folder and file is
// reached through an open folder without following links
// (files/FolderHandle.h).
#include "InstallationRun.h"

#include <algorithm>

#include "DesktopIntegration.h"
#include "Dialogs.h"
#include "FileHelpers.h"
#include "core/Exceptions.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/SafeFile.h"
#include "qx_SQLite3BlobReader.h"
#include "shell/Files.h"
#include "shell/Shortcuts.h"
#include "shell/WindowLookup.h"

// The open folders of a run: the two bases of the rows' destinations, the
// desktop folder, the installed tree's "Lumar", and the folder of the last
// row written, which the next rows mostly share.
struct TInstallFolders {
  TFolderHandle target;
  TFolderHandle desktop;
  TFolderHandle desktopFolder;
  TFolderHandle lumar;
  TRowDestination lastRow;
  TFolderHandle lastRowFolder;

  const TFolderHandle& FolderOf(const TRowDestination& row) {
    if (!lastRowFolder.IsOpen() || row.Base != lastRow.Base || row.Folders != lastRow.Folders) {
      const TFolderHandle& base = row.Base == TRowDestination::dbApp ? target : desktop;
      lastRowFolder = base.OpenFolders(row.Folders);
      lastRow = row;
    }
    return lastRowFolder;
  }
};

namespace {

// Window classes of the suite's programs; while one is open, its files
// cannot be replaced.
constexpr const char16_t* kSuiteWindowClasses[] = {u"TmMainTavoMenuF", u"TvPrijavaTAVOF", u"TvGesloTAVOF"};

// The bound on the package's statements: a progress callback every
// kProgressOpCodes steps of the engine, and at most kMaxProgressCalls of
// them in one step of a statement (about 10^8 engine steps, a fraction of a
// second to a few seconds). An ordinary package needs a few dozen steps per
// row.
constexpr int32_t kProgressOpCodes = 1000;
constexpr int kMaxProgressCalls = 100000;
// The largest text or blob a statement of the installation reads; contents
// are read in pieces, not as values.
constexpr int32_t kMaxPackageValue = 1 << 20;
// How much of a file is written between two turns of the window's messages.
constexpr uint64_t kBytesBetweenMessages = 4 << 20;

bool SuiteIsRunning() {
  for (const char16_t* windowClass : kSuiteWindowClasses) {
    if (platform::FindWindowW(windowClass) != 0) return true;
  }
  return false;
}

// The folders made before the walk, in order: each one's base, its names
// below the base, and its full path for the dialog.
struct TTreeFolder {
  bool onDesktop;
  std::vector<UnicodeString> names;
};

const TTreeFolder kTreeFolders[] = {
    {true, {UnicodeString(DesktopFolderName)}},
    {false, {u"Lumar", u"Shemko"}},
    {false, {u"Lumar", u"Frf"}},
    {false, {u"Lumar", u"Prg"}},
    {false, {u"Lumar", u"Txt"}},
    {false, {u"Lumar", u"Xls"}},
    {false, {u"Tools"}},
};

UnicodeString FolderTreeError(const UnicodeString& folder, const UnicodeString& reason) {
  return u"Ciljne mape ni možno kreirati!\r\r" + folder + u"\r\r" + reason;
}

// Makes the folder tree: the target folder itself by its path (it may be or
// lie below a link: the user chose it), everything below it and the desktop
// folder without following links. Answers the dialog's text for the first
// folder that cannot be made, or empty text.
UnicodeString MakeFolderTree(const UnicodeString& target, const UnicodeString& desktop, TInstallFolders& folders) {
  for (const TTreeFolder& item : kTreeFolders) {
    UnicodeString path = item.onDesktop ? desktop : target;
    for (const UnicodeString& name : item.names) path += PathDelim + name;
    try {
      if (item.onDesktop) {
        folders.desktop = TFolderHandle::Open(desktop);
        folders.desktopFolder = folders.desktop.OpenFolders(item.names, true);
        continue;
      }
      if (!folders.target.IsOpen()) {
        int error = 0;
        if (!ForceDirectories(target, &error)) return FolderTreeError(path, SysErrorMessage(error));
        folders.target = TFolderHandle::Open(target);
      }
      folders.target.OpenFolders(item.names, true);
    } catch (const EFileSystemError& e) {
      return FolderTreeError(path, e.Reason());
    }
  }
  folders.lumar = folders.target.OpenFolder(u"Lumar");
  return UnicodeString();
}

}  // namespace

TInstallationRun::TInstallationRun(TSQLite3Database& Package, TSQLite3Query& Files, IRunView& View)
    : FPackage(Package), FFiles(Files), FView(View) {}

TInstallationRun::~TInstallationRun() = default;

template <typename Step>
auto TInstallationRun::BoundedStep(Step step) {
  FProgressCalls = 0;
  try {
    return step();
  } catch (const Exception&) {
    // The engine reports the stop as "interrupted"; say what it means.
    if (FWorkBoundHit)
      throw Exception(InvalidPackageMessage(ExtractFileName(FPackage.DatabaseName()),
                                            u"Branje paketa je preseglo dovoljeno količino dela."));
    throw;
  }
}

UnicodeString InstallationSummary(int Walked, int RowCount) {
  UnicodeString text = u"Namestitev TAVO je končana, " + IntToStr(Walked) + u"/" + IntToStr(RowCount) +
                       u" datotek je razpakirano!\rNa namizju v mapi QX sistemi - TAVO so na voljo programi.";
  // The suite's programs are Windows programs: on Linux they run through
  // Wine.
  if (!CanStartWindowsPrograms()) text += u"\rZa zagon programov TAVO je potreben Wine, ki ni nameščen.";
  return text;
}

void TInstallationRun::Execute(const UnicodeString& TargetFolder) {
  FComplete = false;
  if (SuiteIsRunning()) {
    MessageDlg(u"Pred nadgradnjo je potrebno zapreti programe TAVO!", mtWarning, {mbOK});
    return;
  }
  const UnicodeString packageName = ExtractFileName(FPackage.DatabaseName());
  if (!IsExistingFile(FPackage.DatabaseName())) {
    MessageDlg(u"Datoteka " + packageName + u" ne obstaja!", mtError, {mbOK});
    return;
  }

  const UnicodeString target = NormaliseFolder(TargetFolder);
  const UnicodeString desktop = NormaliseFolder(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));
  // Without them every path would start at the root of the file system.
  if (target.empty()) {
    MessageDlg(u"Ciljna mapa ni izbrana!", mtError, {mbOK});
    return;
  }
  if (desktop.empty()) {
    MessageDlg(u"Mape namizja ni možno najti!", mtError, {mbOK});
    return;
  }

  // The package is opened and checked before anything is made or deleted:
  // a package that is not valid changes nothing.
  TInstallFolders folders;
  int rowCount = 0;
  UnicodeString refusal;
  try {
    OpenPackage();
    refusal = CheckPackage(target, desktop, rowCount);
    if (refusal.empty()) refusal = MakeFolderTree(target, desktop, folders);
    if (!refusal.empty()) {
      ClosePackage();
      MessageDlg(refusal, mtError, {mbOK});
      return;
    }

    // Old files that the package replaces: icons and the update scripts go;
    // the remote-help program stays under another name while it may run.
    DeleteFilesByMask(folders.lumar, u"*.ico");
    DeleteFilesByMask(folders.lumar.OpenFolder(u"Shemko"), u"*.*");
    if (HasFileEntry(folders.lumar, u"VAvozAreror2.exe")) folders.lumar.Remove(u"VAvozAreror2.exe");
    if (HasFileEntry(folders.lumar, u"VAvozAreror.exe")) folders.lumar.Rename(u"VAvozAreror.exe", u"VAvozAreror2.exe");
  } catch (...) {
    ClosePackage();
    throw;
  }

  // An empty package shows a full bar: a bar from 0 to 0 would show as
  // busy.
  FProgressMax = rowCount > 0 ? rowCount : 1;
  FView.SetProgressRange(FProgressMax);
  FView.SetProgress(rowCount > 0 ? 0 : 1);
  FView.SetInstallEnabled(false);
  int walked = 0;
  try {
    walked = WalkPackage(folders, target, desktop);
  } catch (...) {
    FView.SetInstallEnabled(true);
    ClosePackage();
    throw;
  }
  FView.SetInstallEnabled(true);
  ClosePackage();

  if (walked >= rowCount) {
    CreateDesktopFolder(folders.desktopFolder, target, FView);
    if (HasFileEntry(folders.lumar, u"VAvozAreror2.exe")) folders.lumar.Remove(u"VAvozAreror2.exe");
    FView.ShowStatus(u"");
    FComplete = true;
    MessageDlg(InstallationSummary(walked, rowCount), mtInformation, {mbOK});
  } else {
    MessageDlg(u"Namestitev TAVO ni bila uspešna!", mtError, {mbOK});
  }
  FView.CloseWindow();
}

void TInstallationRun::OpenPackage() {
  FWorkBoundHit = false;
  FProgressCalls = 0;
  FPackage.SetProgressOpCodes(kProgressOpCodes);
  FPackage.OnProgress = [this]() -> int32_t {
    if (++FProgressCalls <= kMaxProgressCalls) return 0;
    FWorkBoundHit = true;
    return 1;
  };
  FPackage.SetHandleProgress(true);
  BoundedStep([this] { FPackage.Open(); });
  FPackage.LimitValueSize(kMaxPackageValue);
  // One read transaction: the check and the walk see the same rows.
  FPackage.StartTransaction(tbDeferred);
}

void TInstallationRun::ClosePackage() {
  FPackage.Close();
  FPackage.SetHandleProgress(false);
  FPackage.OnProgress = nullptr;
}

UnicodeString TInstallationRun::CheckPackage(const UnicodeString& TargetFolder, const UnicodeString& DesktopPath,
                                             int& RowCount) {
  const UnicodeString packageName = ExtractFileName(FPackage.DatabaseName());
  // A view could compute rows without end, and the contents are read from
  // the table's rows by their rowid. A missing table is the engine's error
  // of the statements below.
  TSQLite3Stmt kind(&FPackage);
  kind.Prepare(UnicodeString(FilesKindSQL));
  BoundedStep([&] { return kind.Step(); });
  if (kind.Column_Int(0) == 0) return InvalidPackageMessage(packageName, u"FILES ni navadna tabela.");
  kind.Unprepare();

  RowCount = BoundedStep([&] { return FPackage.IntResult(UnicodeString(CountFilesSQL)); });

  TSQLite3Query rows;
  SetUpDestinationsQuery(rows, &FPackage);
  BoundedStep([&] { rows.Open(); });
  TRowDestination destination;
  while (!rows.Eof()) {
    const UnicodeString destDir = rows.Fields()[0]->AsString();
    const UnicodeString destName = rows.Fields()[1]->AsString();
    if (!CheckRowDestination(destDir, destName, TargetFolder, DesktopPath, destination))
      return InvalidRowMessage(packageName, destDir, destName);
    BoundedStep([&] { rows.Next(); });
  }
  return UnicodeString();
}

int TInstallationRun::WalkPackage(TInstallFolders& Folders, const UnicodeString& TargetFolder,
                                  const UnicodeString& DesktopPath) {
  int walked = 0;
  BoundedStep([this] { FFiles.Open(); });
  TFields& fields = FFiles.Fields();
  TRowDestination row;
  while (!FFiles.Eof()) {
    const UnicodeString destDir = fields[fcDestDir]->AsString();
    const UnicodeString destName = fields[fcDestName]->AsString();
    const UnicodeString flags = fields[fcFlags]->AsString();
    const UnicodeString attribs = fields[fcAttribs]->AsString();
    // The rows were checked in the same transaction; the check holds the
    // walk to it all the same.
    if (!CheckRowDestination(destDir, destName, TargetFolder, DesktopPath, row))
      throw Exception(InvalidRowMessage(ExtractFileName(FPackage.DatabaseName()), destDir, destName));
    FView.ShowStatus(ExpandDestDir(destDir, TargetFolder, DesktopPath) + PathDelim + destName);
    const TFolderHandle& folder = Folders.FolderOf(row);

    // A module's files follow its check box, read at this moment; any
    // other file is written unless its flag keeps an existing one (a file,
    // or a link, which stays as it is).
    bool write = !(OnlyIfDoesntExist(flags) && HasFileEntry(folder, destName));
    const TModule module = ModuleOf(destName);
    if (module != mdNone) write = FView.IsModuleChecked(module);
    if (write) WriteCurrentFile(folder, destName, attribs);

    ++walked;
    FView.SetProgress(std::min(walked, FProgressMax));
    FView.ProcessMessages();
    // The window was closed: the run ends here, between two files, and
    // counts as not complete.
    if (FView.StopRequested()) break;
    BoundedStep([this] { FFiles.Next(); });
  }
  FFiles.Close();
  return walked;
}

// The new file is written whole under a temporary name beside the old one
// and then takes its name, so that a failure (a damaged stream, a full
// disk) leaves the previous version in place, and the old file is never
// changed: a file with other names (hard links) keeps its content and
// attributes under those names.
void TInstallationRun::WriteCurrentFile(const TFolderHandle& Folder, const UnicodeString& DestName,
                                        const UnicodeString& Attribs) {
  TFields& fields = FFiles.Fields();
  const UnicodeString fileType = fields[fcFileType]->AsString();
  TSafeFileWriter writer(Folder, DestName, TSafeFileWriter::NoSync);
  if (fileType == u"blob" || fileType == u"text") {
    // The stored stream is read from the database pages in pieces and
    // inflated straight into the file.
    TSQLite3BlobReader content(FPackage, u"main", UnicodeString(FilesTable), UnicodeString(FileColumn),
                               fields[fcFileRowid]->AsLargeInt());
    if (!FExpander) FExpander = std::make_unique<TPackageExpander>();
    // The window repaints now and then while a large file is written.
    uint64_t sinceMessages = 0;
    FExpander->Expand([&content](void* buffer, size_t size) { return content.Read(buffer, size); },
                      [&](const void* data, size_t size) {
                        writer.Write(data, size);
                        sinceMessages += size;
                        if (sinceMessages >= kBytesBetweenMessages) {
                          sinceMessages = 0;
                          FView.ProcessMessages();
                        }
                      },
                      DestName);
  } else if (fileType != u"null") {
    // A NULL content is an empty file; a number is no stream.
    throw Exception(DestName + u": Wrong argument for Uncompress function");
  }
  const uint32_t attrs = AttributesOf(Attribs);
  if (attrs != 0) writer.SetAttributes(attrs);
  writer.Finish();
  for (int attempt = 1; !writer.TryCommit(); ++attempt) {
    if (RetryDlg(u"Kopiranje datoteke " + DestName + u" ni možno!\rŽeliš poskusiti znova?", attempt) != mrYes)
      throw Exception(u"Napaka pri kopiranju datoteke " + DestName);
  }
}
