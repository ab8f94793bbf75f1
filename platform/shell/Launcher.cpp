// The launcher's common part: the hook that tests set and the checks that
// every start makes. The starting itself is the back end's
// (shell/LauncherPort.h).
#include "shell/Launcher.h"

#include "shell/LauncherPort.h"

namespace {

TLaunchHook& Hook() {
  static TLaunchHook hook;
  return hook;
}

TLaunchResult Failed(UnicodeString reason) { return TLaunchResult{false, std::move(reason)}; }

}  // namespace

int LaunchProgramAndWait(const TLaunchRequest& request) {
  if (Hook()) return Hook()(request) ? 0 : -1;
  if (request.FileName.empty() || request.Elevated) return -1;
  return RunProgramAndWait(request);
}

TLaunchResult StartProgram(const TLaunchRequest& request) {
  if (Hook()) {
    if (Hook()(request)) return TLaunchResult{true, UnicodeString()};
    return Failed(u"The launch hook refused the start.");
  }
  if (request.FileName.empty()) return Failed(u"No program was named.");
  if (request.Elevated) return StartElevatedProgram(request);
  return StartDetachedProgram(request) ? TLaunchResult{true, UnicodeString()}
                                       : Failed(u"The program cannot be started: " + request.FileName);
}

bool LaunchProgram(const TLaunchRequest& request) { return StartProgram(request).Started; }

void SetLaunchHook(TLaunchHook hook) { Hook() = std::move(hook); }
