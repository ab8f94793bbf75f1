#include "PreparationRun.h"

#include <chrono>

#include "Dialogs.h"
#include "FileHelpers.h"
#include "Unattended.h"
#include "core/Exceptions.h"
#include "core/SysConst.h"
#include "files/DirectoryListing.h"
#include "files/FileHandle.h"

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
// the file's name as given and the system's reason, as a file stream words
// them.
void ReadSourceFile(const UnicodeString& fileName, std::string& bytes) {
  TWholeFileFailure failure;
  if (ReadWholeFile(fileName, bytes, failure)) return;
  if (failure.AtOpening) throw EFOpenError(FileErrorText(SFOpenErrorEx, fileName, failure.Error));
  throw EReadError(FileErrorText(SFReadErrorEx, fileName, failure.Error));
}

// Raised inside the run when closing the window asked it to stop.
struct TRunStopped {};

}  // namespace

TPreparationRun::TPreparationRun(TSQLite3Database& Package, TSQLite3Query& Insert, IRunView& View)
    : FPackage(Package), FInsert(Insert), FView(View) {}

TPreparationRun::~TPreparationRun() = default;

void TPreparationRun::Execute(const UnicodeString& BuildRoot, bool CloseWhenDone) {
  FComplete = false;
  FPendingBytes = 0;
  const int64_t start = GetTickCount();
  FPackage.Open();
  // The workers go with the run, whichever way it ends.
  struct TPipelineScope {
    std::unique_ptr<TCompressionPipeline>& pipeline;
    std::deque<TPendingRow>& pending;
    ~TPipelineScope() {
      pipeline.reset();
      pending.clear();
    }
  } pipelineScope{FPipeline, FPending};
  try {
    FPipeline = std::make_unique<TCompressionPipeline>(TCompressionPipeline::DefaultWorkers());
    // The old rows go inside the run's transaction: a run that fails or is
    // stopped leaves the previous package whole.
    FPackage.StartTransaction(tbDeferred);
    FPackage.Execute(UnicodeString(DeleteFilesSQL));
    FInsert.SetPrepared(true);

    for (const TSourceStep& step : kSourceSteps) {
      const UnicodeString folder = BuildFolder(BuildRoot, step.folder);
      if (step.mask != nullptr) {
        CollectFiles(folder, step.mask, true);
      } else {
        FileList.clear();
        for (const char16_t* name : step.files) FileList.push_back(folder + PathDelim + name);
      }
      AddFiles(step.destDir, u"", u"", u"");
    }
    while (!FPending.empty()) InsertOldest();

    FInsert.SetPrepared(false);
    FPackage.Commit();
    FPipeline.reset();
  } catch (const TRunStopped&) {
    // The window was closed: the transaction goes back with the connection,
    // and the window closes as it was asked to.
    FPackage.Close();
    FView.CloseWindow();
    return;
  } catch (...) {
    FPackage.Close();
    throw;
  }
  FPackage.Execute(UnicodeString(VacuumSQL));
  FPackage.Close();
  const UnicodeString done = u"Končano: " + IntToStr(GetTickCount() - start);
  FView.ShowStatus(done);
  ReportUnattended(done);
  FComplete = true;
  if (CloseWhenDone || FView.StopRequested()) FView.CloseWindow();
}

void TPreparationRun::KeepWindowAlive() {
  FView.ProcessMessages();
  if (FView.StopRequested()) throw TRunStopped();
}

void TPreparationRun::CollectFiles(const UnicodeString& Folder, const UnicodeString& Mask, bool ClearFirst) {
  if (ClearFirst) FileList.clear();
  for (const TSearchEntry& entry : FindFiles(Folder, Mask)) {
    if (HasPlainAttributes(entry.Attr)) FileList.push_back(Folder + PathDelim + entry.Name);
  }
}

void TPreparationRun::AddFiles(const UnicodeString& DestDir, const UnicodeString& Flags,
                               const UnicodeString& Attribs, const UnicodeString& Components) {
  // The rows go in in the order of the files, so a large file still being
  // packed holds back the rows of the files after it: with several files in
  // flight for each worker, the other workers go on packing them meanwhile.
  // The files in flight are bounded in number and in bytes: past the byte
  // bound, only one file is kept in flight besides the one just read.
  const size_t maxInFlight = 8 * TCompressionPipeline::DefaultWorkers();
  constexpr size_t kMaxBytesInFlight = size_t{64} << 20;
  for (const UnicodeString& path : FileList) {
    FView.ShowStatus(path);
    KeepWindowAlive();
    for (int attempt = 1;; ++attempt) {
      try {
        ReadSourceFile(path, MemoryStream);
        break;
      } catch (const Exception& e) {
        if (RetryDlg(e.Message() + u"\rŽeliš ponoviti nalaganje datoteke?", attempt) == mrNo) throw;
      }
    }
    const size_t bytes = MemoryStream.size();
    FPipeline->Submit(std::move(MemoryStream));
    MemoryStream = std::string();
    FPending.push_back({DestDir, ExtractFileName(path), Flags, Attribs, Components, bytes});
    FPendingBytes += bytes;
    while (FPending.size() >= maxInFlight || (FPending.size() > 1 && FPendingBytes > kMaxBytesInFlight))
      InsertOldest();
  }
}

void TPreparationRun::InsertOldest() {
  // The window stays alive while a large file is packed.
  std::vector<uint8_t> compressed = FPipeline->TakeOldest([this] { KeepWindowAlive(); });
  const TPendingRow row = std::move(FPending.front());
  FPending.pop_front();
  FPendingBytes -= row.bytes;
  TParams& params = FInsert.Params();
  params[0].SetAsString(row.destDir);
  params[1].SetAsString(row.destName);
  const UnicodeString* optional[] = {&row.flags, &row.attribs, &row.components};
  for (int i = 0; i < 3; ++i) {
    if (optional[i]->empty()) {
      params[2 + i].Clear();
    } else {
      params[2 + i].SetAsString(*optional[i]);
    }
  }
  params[5].SetAsBlob(std::move(compressed));
  FInsert.ExecSQL();
}
