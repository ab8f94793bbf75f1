// The safe writer, built on the folder handle and the file handle: the
// temporary file is made and renamed through its folder, never through a
// path that a link could redirect.
#include "files/SafeFile.h"

#include "core/Exceptions.h"
#include "core/SysErrorCodes.h"
#include "files/FileAttributes.h"
#include "files/HiddenList.h"
#include "files/TemporaryName.h"

namespace {

[[noreturn]] void RaiseCreateError(const UnicodeString& fileName, const UnicodeString& reason) {
  throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + reason);
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const UnicodeString& fileName, TSync sync) : FFileName(fileName), FSync(sync) {
  const UnicodeString folder = ExtractFilePath(fileName);
  try {
    FFolder = TFolderHandle::Open(folder.empty() ? UnicodeString(u".") : folder);
  } catch (const EFileSystemError& e) {
    RaiseCreateError(fileName, e.Reason());
  }
  Create(ExtractFileName(fileName));
}

TSafeFileWriter::TSafeFileWriter(const TFolderHandle& folder, const UnicodeString& name, TSync sync)
    : FFileName(folder.PathOf(name)), FSync(sync) {
  try {
    FFolder = folder.Duplicate();
  } catch (const EFileSystemError& e) {
    RaiseCreateError(FFileName, e.Reason());
  }
  Create(name);
}

void TSafeFileWriter::Create(const UnicodeString& name) {
  if (!IsNameOfOneEntry(name)) RaiseCreateError(FFileName, u"The name is not a name of one file.");
  FName = name;
  // The folder makes the file exclusively: a taken name, a link's included,
  // only means another try.
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    UnicodeString temp = TemporaryNameFor(FName);
    FFile = FFolder.CreateNewFile(temp, &error);
    if (FFile.IsOpen()) {
      FTempName = std::move(temp);
      return;
    }
    if (error != kErrExists) break;
  }
  RaiseCreateError(FFileName, SysErrorMessage(error));
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() {
  FFile.Close();
  if (!FTempName.empty()) FFolder.Remove(FTempName);
  FTempName.clear();
}

void TSafeFileWriter::Write(const void* data, size_t size) {
  if (!FFile.IsOpen()) throw EWriteError(u"Stream write error. The file \"" + FFileName + u"\" is closed.");
  int error = 0;
  if (!FFile.WriteAll(data, size, &error)) {
    FBroken = true;
    throw EWriteError(u"Stream write error. " + SysErrorMessage(error));
  }
}

void TSafeFileWriter::CopyFrom(const UnicodeString& source) {
  int error = 0;
  const TFileHandle in = TFileHandle::Open(source, TFileAccess::Read, TFileOpening::Existing, &error);
  if (!in.IsOpen()) throw EFOpenError(u"Cannot open file \"" + source + u"\". " + SysErrorMessage(error));
  if (!in.ReadChunks([&](const char* data, size_t size) { Write(data, size); }, &error))
    throw EReadError(u"Cannot read file \"" + source + u"\". " + SysErrorMessage(error));
  if (!FFile.CopyPermissionsFrom(in, &error))
    throw EWriteError(u"Cannot set the permissions of \"" + FFileName + u"\". " + SysErrorMessage(error));
}

void TSafeFileWriter::SetAttributes(uint32_t attrs) {
  // A closed file has no status: the error says so ("Bad file descriptor").
  FileHandleSetAttr(FFile, attrs, FFileName);
  FHidden = (attrs & faHidden) != 0;
}

void TSafeFileWriter::SetExecutable() {
  int error = kErrBadHandle;
  if (!FFile.IsOpen() || !FFile.AllowExecution(&error))
    throw EWriteError(u"Cannot set the permissions of \"" + FFileName + u"\". " + SysErrorMessage(error));
}

void TSafeFileWriter::Finish() {
  if (!FFile.IsOpen()) return;
  int error = 0;
  const bool flushed = FSync == NoSync || FFile.Flush(&error);
  // Closed also when the flush failed: the file is incomplete either way.
  if (!flushed || !FFile.Close(&error)) {
    FFile.Close();
    FBroken = true;
    throw EWriteError(u"Stream write error. " + SysErrorMessage(error));
  }
}

bool TSafeFileWriter::TryCommit(int* error) {
  Finish();
  // A file whose bytes did not all arrive never takes the name.
  if (FBroken) throw EWriteError(u"Stream write error. The file \"" + FFileName + u"\" is incomplete.");
  if (FTempName.empty()) return true;
  int renameError = 0;
  const bool renamed = ChangeWithHiddenList(FFolder, FName, FHidden, [&] {
    if (!FFolder.Rename(FTempName, FName, &renameError)) return false;
    FTempName.clear();
    return true;
  });
  if (!renamed && error != nullptr) *error = renameError;
  return renamed;
}

void TSafeFileWriter::Commit() {
  int error = 0;
  if (!TryCommit(&error)) RaiseCreateError(FFileName, SysErrorMessage(error));
}
