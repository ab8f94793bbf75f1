/*
 * Packs a file name, a parameter text and a folder into a launch request and passes it to the
 * launcher: to start, to start elevated, or to start and wait. The shared helper splits the
 * parameters, so the three ways treat quoting alike.
 */
#include "qx_WinExec.h"

#include "shell/CommandLine.h"
#include "shell/Launcher.h"

namespace {

// The show command has no counterpart for a started program here: a
// program opens its windows itself.
TLaunchRequest Request(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                       bool elevated) {
  TLaunchRequest request;
  request.FileName = FileName;
  request.Arguments = SplitCommandLineArguments(Params);
  request.Directory = Directory;
  request.Elevated = elevated;
  return request;
}

}  // namespace

bool RunProgram(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                int ShowCommand) {
  return LaunchProgram(Request(FileName, Params, Directory, false));
}

bool RunElevated(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                 int ShowCommand, UnicodeString* FailureReason) {
  TLaunchRequest request = Request(FileName, Params, Directory, true);
  // Must be set before StartProgram, which takes the user's session settings from the request.
  request.Environment = UserSessionEnvironment();
  const TLaunchResult result = StartProgram(request);
  // Written after a successful start too, so a caller must judge by the returned value, not by the
  // reason.
  if (FailureReason != nullptr) *FailureReason = result.Reason;
  return result.Started;
}

int RunProgramAndWait(const UnicodeString& FileName, const UnicodeString& Params, const UnicodeString& Directory,
                      int ShowCommand) {
  return LaunchProgramAndWait(Request(FileName, Params, Directory, false));
}
