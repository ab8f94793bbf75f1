// The preparation run: the handler of the hidden "Naloži". It refills the
// package from the suite's build folders below the build root, one
// compressed row per file inside one transaction, and compacts it.
#include <QLabel>
#include <chrono>

#include "Dialogs.h"
#include "FileHelpers.h"
#include "Main.h"
#include "QtText.h"
#include "Settings.h"
#include "Unattended.h"
#include "files/DirectoryListing.h"
#include "stream/Stream.h"
#include "ui/UserInterface.h"

namespace {

// The sources of the package, in the order of its rows: a folder with a
// mask, or listed files of a folder; paths below the build root, written
// with "\" as on the build machine.
struct TSourceStep {
  const char16_t* folder;
  const char16_t* mask;  // null for a step of listed files
  std::initializer_list<const char16_t*> files;
  const char16_t* destDir;
};

const TSourceStep kSourceSteps[] = {
    {u"Projekti\\TAVO\\Exe\\Prg", u"*.fs", {}, u"{app}\\Lumar\\Prg"},
    {u"Projekti\\TAVO\\Exe\\Prg", u"*.dfm", {}, u"{app}\\Lumar\\Prg"},
    {u"Projekti\\TAVO\\Exe\\Frf", u"*.*", {}, u"{app}\\Lumar\\Frf"},
    {u"Projekti\\TAVO\\Exe\\Txt", u"*.*", {}, u"{app}\\Lumar\\Txt"},
    {u"Projekti\\TAVO\\Exe\\Xls", u"*.*", {}, u"{app}\\Lumar\\Xls"},
    {u"Projekti\\TAVO\\Shemko\\Exe\\Shemko", u"*.*", {}, u"{app}\\Lumar\\Shemko"},
    {u"Projekti\\TAVO\\Shemko\\Exe", nullptr, {u"Shemko.exe"}, u"{app}\\Lumar"},
    {u"Projekti\\TAVO", nullptr, {u"firebird.msg"}, u"{app}"},
    {u"Projekti\\TAVO\\Exe",
     nullptr,
     {u"fbclient.dll", u"libeay32.dll", u"ssleay32.dll", u"libgcc_s_dw2-1.dll", u"libstdc++-6.dll",
      u"libwinpthread-1.dll", u"qpdf21.dll", u"zlib-flate.exe", u"qpdf.exe", u"gfix.exe", u"VAvozAreror.exe",
      u"Lumar.chm", u"tavo_0.db3", u"TavoVerInfo.txt", u"Slovene.frc", u"English.frc", u"Lumar.map",
      u"Lumar.exe", u"Zavik.map", u"Zavik.exe", u"Pelin.map", u"Pelin.exe", u"Tromb.map", u"Tromb.exe",
      u"Nuvel.map", u"Nuvel.exe", u"Moska.map", u"Moska.exe"},
     u"{app}\\Lumar"},
    {u"Orodja\\SQLite3ManagementStudio", nullptr, {u"SQLite3MS.exe"}, u"{app}\\Tools"},
};

// A folder below the build root on this platform.
UnicodeString BuildFolder(const UnicodeString& root, std::u16string_view relative) {
  UnicodeString path = root + PathDelim + UnicodeString(relative);
  for (char16_t& c : path) {
    if (c == u'\\') c = PathDelim;
  }
  return path;
}

// The milliseconds of a steady clock, as the tick counter gives them.
int64_t GetTickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads the whole file into bytes. Raises EFOpenError or EReadError with
// the file's name and the system's reason.
void ReadWholeFile(const UnicodeString& fileName, std::vector<uint8_t>& bytes) {
  TFileStream file(fileName, fmOpenRead);
  bytes.resize(static_cast<size_t>(file.Size()));
  file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace

void TMainTavoUpdateForm::btnNaloziClick(QObject*) {
  FRunComplete = false;
  TRunScope run(*this);
  const int64_t start = GetTickCount();
  dbUpd->Open();
  try {
    // The old rows go inside the run's transaction: a run that fails or is
    // stopped leaves the previous package whole.
    dbUpd->StartTransaction(tbDeferred);
    dbUpd->Execute(UnicodeString(DeleteFilesSQL));
    quInsert->SetPrepared(true);

    const UnicodeString root = BuildRoot();
    for (const TSourceStep& step : kSourceSteps) {
      const UnicodeString folder = BuildFolder(root, step.folder);
      if (step.mask != nullptr) {
        CollectFiles(folder, step.mask, true);
      } else {
        FileList.clear();
        for (const char16_t* name : step.files) FileList.push_back(folder + PathDelim + name);
      }
      AddFiles(step.destDir, u"", u"", u"");
    }

    quInsert->SetPrepared(false);
    dbUpd->Commit();
  } catch (const TRunStopped&) {
    // The window was closed: the transaction goes back with the connection,
    // and the window closes as it was asked to.
    dbUpd->Close();
    run.End();
    close();
    return;
  } catch (...) {
    dbUpd->Close();
    throw;
  }
  dbUpd->Execute(UnicodeString(VacuumSQL));
  dbUpd->Close();
  const UnicodeString done = u"Končano: " + IntToStr(GetTickCount() - start);
  Panel1->setText(ToQString(done));
  ReportUnattended(done);
  FRunComplete = true;
  run.End();
  if (btnNalozi->Tag == 1 || FStopRequested) close();
}

void TMainTavoUpdateForm::KeepPreparationAlive() {
  Application::ProcessMessages();
  if (FStopRequested) throw TRunStopped();
}

void TMainTavoUpdateForm::CollectFiles(const UnicodeString& Folder, const UnicodeString& Mask, bool ClearFirst) {
  if (ClearFirst) FileList.clear();
  for (const TSearchEntry& entry : FindFiles(Folder, Mask)) {
    if (HasPlainAttributes(entry.Attr)) FileList.push_back(Folder + PathDelim + entry.Name);
  }
}

void TMainTavoUpdateForm::AddFiles(const UnicodeString& DestDir, const UnicodeString& Flags,
                                   const UnicodeString& Attribs, const UnicodeString& Components) {
  TParams& params = quInsert->Params();
  for (const UnicodeString& path : FileList) {
    ShowStatus(path);
    if (FStopRequested) throw TRunStopped();
    for (int attempt = 1;; ++attempt) {
      try {
        ReadWholeFile(path, MemoryStream);
        break;
      } catch (const Exception& e) {
        if (RetryDlg(e.Message() + u"\rŽeliš ponoviti nalaganje datoteke?", attempt) == mrNo) throw;
      }
    }
    std::vector<uint8_t> compressed;
    if (!FCompressor) FCompressor = std::make_unique<TPackageCompressor>();
    // The window stays alive while a large file is packed.
    FCompressor->Compress(MemoryStream.data(), MemoryStream.size(), compressed, [this] { KeepPreparationAlive(); });

    params[0].SetAsString(DestDir);
    params[1].SetAsString(ExtractFileName(path));
    const UnicodeString* optional[] = {&Flags, &Attribs, &Components};
    for (int i = 0; i < 3; ++i) {
      if (optional[i]->empty()) {
        params[2 + i].Clear();
      } else {
        params[2 + i].SetAsString(*optional[i]);
      }
    }
    params[5].SetAsBlob(std::move(compressed));
    quInsert->ExecSQL();
  }
}
