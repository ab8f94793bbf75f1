// The installation run: the handler of "Namesti". It refuses while a
// program of the suite is open, makes the folder tree, clears old files,
// unpacks every selected row of the package with its attributes, then
// makes the desktop folder and tells the outcome.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include "DesktopIntegration.h"
#include "Dialogs.h"
#include "FileHelpers.h"
#include "Main.h"
#include "QtText.h"
#include "core/Exceptions.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/SafeFile.h"
#include "shell/Files.h"
#include "shell/WindowLookup.h"
#include "stream/Stream.h"

namespace {

// Window classes of the suite's programs; while one is open, its files
// cannot be replaced.
constexpr const char16_t* kSuiteWindowClasses[] = {u"TmMainTavoMenuF", u"TvPrijavaTAVOF", u"TvGesloTAVOF"};

bool SuiteIsRunning() {
  for (const char16_t* windowClass : kSuiteWindowClasses) {
    if (FindWindowW(windowClass) != 0) return true;
  }
  return false;
}

// Writes the value of a blob field under a temporary name in the file's
// folder and renames it into place once it is whole, so that a run that is
// interrupted never leaves a truncated file under the final name. The
// stream reads the engine's buffer in place.
void SaveBlobSafely(TSQLite3Query& query, TField* field, const UnicodeString& fileName) {
  const std::unique_ptr<TStream> content = query.CreateBlobStream(field, bmRead);
  TSafeFileWriter writer(fileName, TSafeFileWriter::NoSync);
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(content.get())) {
    writer.Write(memory->Memory(), static_cast<size_t>(memory->Size()));
  } else {
    char buffer[65536];
    while (const int64_t n = content->Read(buffer, sizeof buffer)) writer.Write(buffer, static_cast<size_t>(n));
  }
  writer.Commit();
}

}  // namespace

void TMainTavoUpdateForm::btnNamestiClick(QObject*) {
  FRunComplete = false;
  if (SuiteIsRunning()) {
    MessageDlg(u"Pred nadgradnjo je potrebno zapreti programe TAVO!", mtWarning, {mbOK});
    return;
  }
  if (!IsExistingFile(dbUpd->DatabaseName())) {
    MessageDlg(u"Datoteka " + ExtractFileName(dbUpd->DatabaseName()) + u" ne obstaja!", mtError, {mbOK});
    return;
  }

  const UnicodeString target = ExcludeTrailingPathDelimiter(FromQString(edtCiljnaMapa->currentText()));
  const UnicodeString desktop = GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
  const UnicodeString lumar = target + PathDelim + u"Lumar";
  const UnicodeString folders[] = {
      desktop + PathDelim + UnicodeString(DesktopFolderName),
      lumar + PathDelim + u"Shemko",
      lumar + PathDelim + u"Frf",
      lumar + PathDelim + u"Prg",
      lumar + PathDelim + u"Txt",
      lumar + PathDelim + u"Xls",
      target + PathDelim + u"Tools",
  };
  for (const UnicodeString& folder : folders) {
    if (!ForceDirectories(folder)) {
      MessageDlg(u"Ciljne mape ni možno kreirati!\r\r" + folder, mtError, {mbOK});
      return;
    }
  }

  // Old files that the package replaces: icons and the update scripts go;
  // the remote-help program stays under another name while it may run.
  DeleteFilesByMask(lumar, u"*.ico");
  DeleteFilesByMask(lumar + PathDelim + u"Shemko", u"*.*");
  const UnicodeString remoteHelp = lumar + PathDelim + u"VAvozAreror.exe";
  const UnicodeString remoteHelpOld = lumar + PathDelim + u"VAvozAreror2.exe";
  if (IsExistingFile(remoteHelpOld)) RemoveFile(remoteHelpOld);
  if (IsExistingFile(remoteHelp)) MoveFileReplacing(remoteHelp, remoteHelpOld);

  int rowCount = 0;
  try {
    dbUpd->Open();
    rowCount = dbUpd->IntResult(UnicodeString(CountFilesSQL));
  } catch (...) {
    // A wrong password or a damaged package: nothing stays half open.
    dbUpd->Close();
    throw;
  }
  // An empty package shows a full bar rather than Qt's busy indicator.
  ProgressBar1->setRange(0, rowCount > 0 ? rowCount : 1);
  ProgressBar1->setValue(rowCount > 0 ? 0 : 1);
  btnNamesti->setEnabled(false);
  int walked = 0;
  try {
    walked = WalkPackage(target, desktop);
  } catch (...) {
    btnNamesti->setEnabled(true);
    dbUpd->Close();
    throw;
  }
  btnNamesti->setEnabled(true);
  dbUpd->Close();

  if (walked >= rowCount) {
    CreateDesktopFolder(target, desktop);
    if (IsExistingFile(remoteHelpOld)) RemoveFile(remoteHelpOld);
    Panel1->clear();
    FRunComplete = true;
    MessageDlg(u"Namestitev TAVO je končana, " + IntToStr(walked) + u"/" + IntToStr(rowCount) +
                   u" datotek je razpakirano!\rNa namizju v mapi QX sistemi - TAVO so na voljo programi.",
               mtInformation, {mbOK});
  } else {
    MessageDlg(u"Namestitev TAVO ni bila uspešna!", mtError, {mbOK});
  }
  close();
}

int TMainTavoUpdateForm::WalkPackage(const UnicodeString& TargetFolder, const UnicodeString& DesktopPath) {
  int walked = 0;
  quFiles->Open();
  TFields& fields = quFiles->Fields();
  while (!quFiles->Eof()) {
    const UnicodeString destDir = fields[fcDestDir]->AsString();
    const UnicodeString destName = fields[fcDestName]->AsString();
    const UnicodeString flags = fields[fcFlags]->AsString();
    const UnicodeString attribs = fields[fcAttribs]->AsString();
    const UnicodeString destination =
        ExpandDestDir(destDir, TargetFolder, DesktopPath) + PathDelim + destName;
    Panel1->setText(ToQString(destination));

    // A module's files follow its check box, read at this moment; any
    // other file is written unless its flag keeps an existing one.
    bool write = !(OnlyIfDoesntExist(flags) && IsExistingFile(destination));
    const TModule module = ModuleOf(destName);
    if (module != mdNone) write = IsModuleChecked(module);
    if (write) WriteCurrentFile(destination, destName, attribs);

    ++walked;
    ProgressBar1->setValue(std::min(walked, ProgressBar1->maximum()));
    Application::ProcessMessages();
    quFiles->Next();
  }
  quFiles->Close();
  return walked;
}

void TMainTavoUpdateForm::WriteCurrentFile(const UnicodeString& FileName, const UnicodeString& DestName,
                                           const UnicodeString& Attribs) {
  if (IsExistingFile(FileName)) ClearProtectionAttributes(FileName);
  if (IsExistingFile(FileName)) {
    for (int attempt = 1; !RemoveFile(FileName); ++attempt) {
      if (RetryDlg(u"Kopiranje datoteke " + DestName + u" ni možno!\rŽeliš poskusiti znova?", attempt) != mrYes)
        throw Exception(u"Napaka pri kopiranju datoteke " + DestName);
    }
  }
  SaveBlobSafely(*quFiles, quFiles->Fields()[fcFile], FileName);
  if (!Attribs.empty()) ChangeAttributes(FileName, 0, AttributesOf(Attribs));
}

bool TMainTavoUpdateForm::IsModuleChecked(TModule Module) const {
  switch (Module) {
    case mdLumar: return chkLumar->isChecked();
    case mdZavik: return chkZavik->isChecked();
    case mdPelin: return chkPelin->isChecked();
    case mdTromb: return chkTromb->isChecked();
    case mdNuvel: return chkNuvel->isChecked();
    case mdMoska: return chkMoska->isChecked();
    case mdNone: break;
  }
  return false;
}
