#include "Startup.h"

#include <filesystem>
#include <vector>

#include "Dialogs.h"
#include "FileHelpers.h"
#include "Unattended.h"
#include "core/Exceptions.h"
#include "qx_WinExec.h"
#include "shell/CommandLine.h"
#include "shell/Files.h"
#include "shell/Paths.h"
#include "shell/UserRights.h"

UnicodeString LocalAppDataPath;
UnicodeString RunParams;
int HandOverExitStatus = 0;

namespace {

const char16_t* const kPrepareParameter = u"/PREPARE";

[[noreturn]] void RaiseFileError(const UnicodeString& what, int error) {
  throw EOSError(what + u"\n\n" + SysErrorMessage(error));
}

// The program's own folder is the per-user folder: the same text, or, since
// the system gives the program's path with every link resolved, the same
// folder reached through a link.
bool RunsFromPerUserFolder() {
  const UnicodeString ownFolder = ExtractFilePath(ProgramFileName());
  const UnicodeString perUser = IncludeTrailingPathDelimiter(PerUserFolder());
  if (ownFolder == perUser) return true;
  std::error_code ec;
  return !ownFolder.empty() && std::filesystem::equivalent(ToFsPath(ownFolder), ToFsPath(perUser), ec);
}

void DeleteIfPresent(const UnicodeString& path) {
  int error = 0;
  if (IsExistingFile(path) && !RemoveFile(path, &error))
    RaiseFileError(u"Datoteke " + path + u" ni možno izbrisati!", error);
}

// Copies every file under a temporary name beside its target first and
// renames the copies into place only when all are complete, so that a
// failure leaves no part of the set under the final names.
struct FileCopy {
  UnicodeString from;
  UnicodeString to;
  UnicodeString Temporary() const { return to + u".part"; }
};

void CopyIntoPlace(const std::vector<FileCopy>& copies) {
  std::vector<UnicodeString> leftovers;
  auto fail = [&leftovers](const FileCopy& copy, int error) {
    for (const UnicodeString& path : leftovers) RemoveFile(path);
    RaiseFileError(u"Datoteke " + copy.from + u" ni možno kopirati v " + copy.to + u"!", error);
  };
  int error = 0;
  for (const FileCopy& copy : copies) {
    leftovers.push_back(copy.Temporary());
    if (!CopyFileOverwriting(copy.from, copy.Temporary(), &error)) fail(copy, error);
  }
  for (const FileCopy& copy : copies) {
    if (!MoveFileReplacing(copy.Temporary(), copy.to, &error)) fail(copy, error);
    leftovers.push_back(copy.to);
  }
}

bool IsPreparationRequested() {
  for (int i = 1; i <= ParamCount(); ++i) {
    if (Contains(UpperCaseAscii(ParamStr(i)), kPrepareParameter)) return true;
  }
  return false;
}

}  // namespace

UnicodeString CommandLineTail() { return CommandLineTail(GetCommandLineW()); }

UnicodeString CommandLineTail(std::u16string_view commandLine) {
  size_t start;
  if (!commandLine.empty() && commandLine.front() == u'"') {
    const size_t closing = commandLine.find(u'"', 1);
    start = closing == std::u16string_view::npos ? commandLine.size() : closing + 2;
  } else {
    const size_t blank = commandLine.find(u' ');
    start = blank == std::u16string_view::npos ? commandLine.size() : blank + 1;
  }
  return UnicodeString(commandLine.substr(std::min(start, commandLine.size())));
}

UnicodeString PerUserFolder() { return LocalAppDataPath + PathDelim + UnicodeString(PerUserFolderName); }

UnicodeString RelocatedProgramFile() {
  return PerUserFolder() + PathDelim + UnicodeString(ProgramName) + UnicodeString(ExeExtension);
}

UnicodeString RelocatedPackageFile() {
  return PerUserFolder() + PathDelim + UnicodeString(ProgramName) + UnicodeString(PackageExtension);
}

bool RelocateIntoPerUserFolder() {
  LocalAppDataPath = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
  // Without it the copies would land in the root of the file system.
  if (LocalAppDataPath.empty())
    throw EOSError(u"Mape za lokalne podatke aplikacij ni možno najti ali kreirati!");
  if (RunsFromPerUserFolder()) return false;

  DeleteIfPresent(RelocatedProgramFile());
  DeleteIfPresent(RelocatedPackageFile());
  int error = 0;
  if (!ForceDirectories(PerUserFolder(), &error))
    RaiseFileError(u"Mape " + PerUserFolder() + u" ni možno kreirati!", error);
  const UnicodeString program = ProgramFileName();
  CopyIntoPlace({{program, RelocatedProgramFile()},
                 {ChangeFileExt(program, UnicodeString(PackageExtension)), RelocatedPackageFile()}});

  RunParams = CommandLineTail();
  if (IsUnattended()) {
    // A script that started the program learns the outcome of the copy.
    const int status = RunProgramAndWait(RelocatedProgramFile(), RunParams, PerUserFolder(), SW_SHOW);
    HandOverExitStatus = status < 0 ? 1 : status;
  } else {
    RunProgram(RelocatedProgramFile(), RunParams, PerUserFolder(), SW_SHOW);
  }
  return true;
}

bool OfferElevation() {
  if (IsUserAnAdmin() != 0) return false;
  if (MessageDlg(u"Zaženi aplikacijo kot skrbnik?", mtConfirmation, {mbYes, mbNo}) != mrYes) return false;
  RunParams = CommandLineTail();
  RunElevated(RelocatedProgramFile(), RunParams, PerUserFolder(), SW_SHOW);
  return true;
}

TStartupEnd RunStartupSequence() {
  RunParams.clear();
  if (IsPreparationRequested()) RunParams = kPrepareParameter;
  if (RunParams == kPrepareParameter) return TStartupEnd::ShowMainWindow;
  if (RelocateIntoPerUserFolder()) return TStartupEnd::HandedOverByRelocation;
  if (OfferElevation()) return TStartupEnd::HandedOverByElevation;
  return TStartupEnd::ShowMainWindow;
}
