#include "Startup.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "Dialogs.h"
#include "FileHelpers.h"
#include "Unattended.h"
#include "core/Exceptions.h"
#include "qx_WinExec.h"
#include "files/FolderHandle.h"
#include "files/SafeFile.h"
#include "shell/CommandLine.h"
#include "shell/Files.h"
#include "shell/Launcher.h"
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

// A file copied into the per-user folder: its source and its name there.
struct FileCopy {
  UnicodeString from;
  UnicodeString name;
};

// The per-user folder, made when missing and opened without following a
// link. The program started from it is the one just copied there: on Linux
// it must be a real folder that belongs to the user and that other users
// cannot write to; on Windows it is no reparse point either, and the
// profile's own permissions keep other users out of it. Its parents may be
// links (a home on another disk).
TFolderHandle OpenPerUserFolder() {
  TFolderHandle folder;
  try {
    folder = TFolderHandle::Open(LocalAppDataPath).OpenFolder(UnicodeString(PerUserFolderName), true);
  } catch (const EFileSystemError& e) {
    throw EOSError(u"Mape " + PerUserFolder() + u" ni možno kreirati!\n\n" + e.Reason());
  }
#if !defined(_WIN32)
  if (!folder.OwnedByCurrentUser() || folder.OthersMayWrite())
    throw EOSError(u"Mape " + PerUserFolder() +
                   u" ni možno uporabiti!\n\nThe folder belongs to another user, or other users may write to it.");
#endif
  return folder;
}

void DeleteIfPresent(const TFolderHandle& folder, const UnicodeString& name) {
  int error = 0;
  if (HasFileEntry(folder, name) && !folder.Remove(name, &error))
    RaiseFileError(u"Datoteke " + folder.PathOf(name) + u" ni možno izbrisati!", error);
}

// Copies the program and its package under fresh temporary names made
// exclusively (nothing planted under a guessable name is written through)
// and renames them into place only when both are complete, so that a
// failure leaves no part of the set under the final names.
void CopyIntoPlace(const TFolderHandle& folder, const std::vector<FileCopy>& copies) {
  std::vector<std::unique_ptr<TSafeFileWriter>> writers;
  for (const FileCopy& copy : copies) {
    try {
      writers.push_back(std::make_unique<TSafeFileWriter>(folder, copy.name, TSafeFileWriter::Sync));
      writers.back()->CopyFrom(copy.from);
      writers.back()->Finish();
    } catch (const Exception& e) {
      throw EOSError(u"Datoteke " + copy.from + u" ni možno kopirati v " + folder.PathOf(copy.name) + u"!\n\n" +
                     e.Message());
    }
  }
  for (size_t i = 0; i < copies.size(); ++i) {
    int error = 0;
    if (!writers[i]->TryCommit(&error)) {
      for (size_t j = 0; j < i; ++j) folder.Remove(copies[j].name);
      RaiseFileError(u"Datoteke " + copies[i].from + u" ni možno kopirati v " + folder.PathOf(copies[i].name) + u"!",
                     error);
    }
  }
}

// The warning when the elevated copy could not be started: what failed,
// the launcher's reason, and how the program goes on.
UnicodeString ElevationFailedMessage(const UnicodeString& reason) {
  return u"Aplikacije ni možno zagnati kot skrbnik!\n\n" + reason +
         u"\n\nAplikacija nadaljuje brez skrbniških pravic.";
}

bool IsPreparationRequested() {
  for (int i = 1; i <= ParamCount(); ++i) {
    if (Contains(UpperCaseAscii(ParamStr(i)), kPrepareParameter)) return true;
  }
  return false;
}

}  // namespace

UnicodeString CommandLineTail() { return CommandLineTail(platform::GetCommandLineW()); }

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

  const TFolderHandle folder = OpenPerUserFolder();
  const UnicodeString programName = ExtractFileName(RelocatedProgramFile());
  const UnicodeString packageName = ExtractFileName(RelocatedPackageFile());
  DeleteIfPresent(folder, programName);
  DeleteIfPresent(folder, packageName);
  const UnicodeString program = ProgramFileName();
  CopyIntoPlace(folder, {{program, programName}, {ChangeFileExt(program, UnicodeString(PackageExtension)), packageName}});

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
  if (platform::IsUserAnAdmin() != 0) return false;
  if (MessageDlg(u"Zaženi aplikacijo kot skrbnik?", mtConfirmation, {mbYes, mbNo}) != mrYes) return false;
  const UnicodeString tail = CommandLineTail();
  UnicodeString reason;
  if (RunElevated(RelocatedProgramFile(), tail, PerUserFolder(), SW_SHOW, &reason)) {
    RunParams = tail;
    return true;
  }
  // A start that failed is told, not passed over: the user keeps this
  // process and its window.
  MessageDlg(ElevationFailedMessage(reason), mtWarning, {mbOK});
  return false;
}

TStartupEnd RunStartupSequence() {
  // Tells the first process, when it started this one elevated and waits,
  // that the copy runs; before anything that could end the start-up.
  SignalLaunchStarted();
  RunParams.clear();
  if (IsPreparationRequested()) RunParams = kPrepareParameter;
  if (RunParams == kPrepareParameter) return TStartupEnd::ShowMainWindow;
  if (RelocateIntoPerUserFolder()) return TStartupEnd::HandedOverByRelocation;
  if (OfferElevation()) return TStartupEnd::HandedOverByElevation;
  return TStartupEnd::ShowMainWindow;
}
