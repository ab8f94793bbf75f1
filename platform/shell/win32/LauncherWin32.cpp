// Starting programs on Windows: CreateProcessW for an ordinary start, waited
// for or not, and ShellExecuteExW with the verb "runas" for an elevated one,
// which asks the user through User Account Control.
//
// The elevated start keeps StartProgram's contract in the system's own way.
// ShellExecuteExW returns once the system has created the program's process
// (after the user consented), or fails: with ERROR_CANCELLED when the user
// declined, reported as such, or with the reason the program cannot be
// started. So no started-signal is needed and SignalLaunchStarted does
// nothing here. The program runs as the same user, whose profile gives it
// its folders; ShellExecuteExW hands it no variables, so the request's
// Environment is not used and UserSessionEnvironment has nothing to add.
//
// A bare program name is looked up in the folders of PATH alone (".exe"
// added when it has no suffix), as on Linux, and not first in this
// program's folder and the working folder, as CreateProcessW would: a file
// dropped there could otherwise stand in for the program. Arguments are
// quoted by the rules of CommandLineToArgvW, which the started program uses
// to split its command line.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <vector>

#include "core/Exceptions.h"
#include "shell/CommandLine.h"
#include "shell/Environment.h"
#include "shell/Launcher.h"
#include "shell/LauncherPort.h"
#include "shell/win32/ComApartment.h"
#include "shell/win32/WideText.h"

namespace {

TLaunchResult Failed(UnicodeString reason) { return TLaunchResult{false, std::move(reason)}; }

// The system's folders, as a list for SearchPathW: System32, then Windows.
UnicodeString SystemFolders() {
  wchar_t system[MAX_PATH] = {};
  wchar_t windows[MAX_PATH] = {};
  const UINT systemLength = ::GetSystemDirectoryW(system, MAX_PATH);
  const UINT windowsLength = ::GetWindowsDirectoryW(windows, MAX_PATH);
  UnicodeString folders;
  if (systemLength > 0 && systemLength < MAX_PATH) folders = FromWideChars(system, systemLength);
  if (windowsLength > 0 && windowsLength < MAX_PATH) folders += u";" + FromWideChars(windows, windowsLength);
  return folders;
}

bool HasFolderPart(const UnicodeString& name) { return name.find_first_of(u"\\/:") != UnicodeString::npos; }

// The program file that a request names: a name with a folder part as it
// is, a bare name from the folders of PATH (without PATH, the system's
// folders); "" when none is found.
UnicodeString ProgramFile(const UnicodeString& fileName) {
  if (HasFolderPart(fileName)) return fileName;
  UnicodeString folders = EnvironmentVariable("PATH");
  if (folders.empty()) folders = SystemFolders();
  std::vector<wchar_t> found(MAX_PATH);
  for (;;) {
    const DWORD length = ::SearchPathW(WideChars(folders), WideChars(fileName), L".exe",
                                       static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0) return UnicodeString();
    if (length < found.size()) return FromWideChars(found.data(), length);
    found.resize(length);
  }
}

DWORD FileAttributes(const UnicodeString& name) { return ::GetFileAttributesW(WideChars(name)); }

bool IsPlainFile(const UnicodeString& name) {
  const DWORD attributes = FileAttributes(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const UnicodeString& name) {
  const DWORD attributes = FileAttributes(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The command line of a start: the program's name as the request gives it,
// always between quotes (the system's parse of the name knows no escapes,
// and a name cannot hold a quote), then the arguments.
std::vector<wchar_t> CommandLine(const TLaunchRequest& request) {
  UnicodeString line = u"\"" + request.FileName + u"\"";
  if (!request.Arguments.empty()) line += u" " + JoinCommandLineArguments(request.Arguments);
  const wchar_t* chars = WideChars(line);
  // CreateProcessW may write into the command line: a copy of its own.
  return std::vector<wchar_t>(chars, chars + line.size() + 1);
}

const wchar_t* FolderOrNull(const UnicodeString& folder) { return folder.empty() ? nullptr : WideChars(folder); }

// The caller's standard handles, duplicated as inheritable for one child:
// they become its standard streams, and the attribute list limits what it
// inherits to them, so that no other inheritable handle of this process (a
// file another thread has open) leaks into the program and stays open while
// it runs. When the list cannot be made, the child gets no handles and
// finds its streams as the system gives them.
class ChildStandardStreams {
 public:
  ChildStandardStreams() {
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (size_t i = 0; i < 3; ++i) {
      const HANDLE own = ::GetStdHandle(ids[i]);
      HANDLE copy = nullptr;
      if (own == nullptr || own == INVALID_HANDLE_VALUE ||
          !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
        continue;
      handles_[i] = copy;
      // Windows 7's console handles are no kernel objects: the list refuses
      // them, and a child on the same console can use them without it.
      if ((reinterpret_cast<uintptr_t>(copy) & 3) != 3) listed_.push_back(copy);
    }
    if (listed_.empty()) return;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    if (!::InitializeProcThreadAttributeList(List(), 1, 0, &size)) return;
    initialized_ = true;
    usable_ = ::UpdateProcThreadAttribute(List(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, listed_.data(),
                                          listed_.size() * sizeof(HANDLE), nullptr, nullptr) != FALSE;
  }
  ~ChildStandardStreams() {
    if (initialized_) ::DeleteProcThreadAttributeList(List());
    for (HANDLE handle : handles_) {
      if (handle != nullptr) ::CloseHandle(handle);
    }
  }
  ChildStandardStreams(const ChildStandardStreams&) = delete;
  ChildStandardStreams& operator=(const ChildStandardStreams&) = delete;

  // Fills the start-up information; answers whether the child inherits.
  bool Apply(STARTUPINFOEXW& info) {
    if (!usable_) return false;
    info.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = handles_[0];
    info.StartupInfo.hStdOutput = handles_[1];
    info.StartupInfo.hStdError = handles_[2];
    info.lpAttributeList = List();
    return true;
  }

 private:
  LPPROC_THREAD_ATTRIBUTE_LIST List() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

  HANDLE handles_[3] = {nullptr, nullptr, nullptr};
  std::vector<HANDLE> listed_;
  std::vector<unsigned char> storage_;
  bool initialized_ = false;
  bool usable_ = false;
};

// Creates the program's process; false when it cannot be started (the
// program is missing or no program, the working folder is missing, ...).
// On success the caller owns the process's handle.
bool CreateProgramProcess(const TLaunchRequest& request, bool standardStreams, DWORD flags, HANDLE& process) {
  if (request.FileName.find(u'"') != UnicodeString::npos) return false;
  const UnicodeString program = ProgramFile(request.FileName);
  if (program.empty()) return false;
  std::vector<wchar_t> commandLine = CommandLine(request);

  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  ChildStandardStreams streams;
  const bool inherit = standardStreams && streams.Apply(startup);
  if (inherit) {
    startup.StartupInfo.cb = sizeof startup;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(WideChars(program), commandLine.data(), nullptr, nullptr, inherit ? TRUE : FALSE, flags,
                        nullptr, FolderOrNull(request.Directory), &startup.StartupInfo, &info))
    return false;
  ::CloseHandle(info.hThread);
  process = info.hProcess;
  return true;
}

TLaunchResult StartElevated(const TLaunchRequest& request) {
  const UnicodeString program = ProgramFile(request.FileName);
  if (program.empty() || !IsPlainFile(program)) return Failed(u"The program is missing: " + request.FileName);
  if (!request.Directory.empty() && !IsFolder(request.Directory))
    return Failed(u"The working folder is missing: " + request.Directory);
  const UnicodeString parameters = JoinCommandLineArguments(request.Arguments);

  // COM, which the shell's handlers of ShellExecuteExW may use.
  TComApartment com;
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  // The process's handle tells that a process was made; NOASYNC finishes
  // the start before the call returns; the failure is reported here, not in
  // a message box of the shell.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = WideChars(program);
  info.lpParameters = parameters.empty() ? nullptr : WideChars(parameters);
  info.lpDirectory = FolderOrNull(request.Directory);
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_CANCELLED)
      return Failed(u"The user declined to run the program as administrator (the User Account Control prompt "
                    u"was cancelled).");
    return Failed(u"The program cannot be started as administrator: " + request.FileName + u": " +
                  SysErrorMessage(static_cast<int>(code)));
  }
  if (info.hProcess == nullptr)
    return Failed(u"The system started no process for the program: " + request.FileName);
  ::CloseHandle(info.hProcess);
  return TLaunchResult{true, UnicodeString()};
}

}  // namespace

// A program of its own process group, so that a Ctrl+C on the caller's
// console does not end it with the caller.
bool StartDetachedProgram(const TLaunchRequest& request) {
  HANDLE process = nullptr;
  if (!CreateProgramProcess(request, false, CREATE_NEW_PROCESS_GROUP, process)) return false;
  ::CloseHandle(process);
  return true;
}

TLaunchResult StartElevatedProgram(const TLaunchRequest& request) { return StartElevated(request); }

// The exit code is the program's own 32-bit value read as an int: a
// program that ends with 0xFFFFFFFF (exit(-1)) answers -1, as one that
// cannot be started does.
int RunProgramAndWait(const TLaunchRequest& request) {
  HANDLE process = nullptr;
  if (!CreateProgramProcess(request, true, 0, process)) return -1;
  DWORD code = 0;
  const bool ended = ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return ended ? static_cast<int>(code) : -1;
}

// Windows elevates through the shell's verb "runas", which every supported
// Windows has: there is no helper to find, and the verb is the answer.
UnicodeString FindElevationHelper() { return u"runas"; }

std::vector<UnicodeString> UserSessionEnvironment() { return {}; }

void SignalLaunchStarted() {}
