// Starting another program, standing in for ShellExecuteExW: the program
// runs on its own in the given working folder and the caller does not wait
// for it to end.
//
// The starting is the back end's (shell/posix/LauncherPosix.cpp on Linux).
// There an elevated start goes through pkexec (polkit), and its shape
// follows from how pkexec behaves:
// - it runs the command in root's home folder with an environment of its
//   own: a safe PATH, HOME of root, PKEXEC_UID = the caller's user id, and
//   little more than the language settings (no display, no XDG folders);
// - when it may not run the command it ends at once: with 126 when the user
//   dismissed the authentication dialog, with 127 when no authorisation
//   could be had (no authentication agent runs, or another error);
// - when it may, it becomes the command in the same process, which may run
//   for hours; its exit status then is the program's.
// So the end of pkexec cannot tell in time whether the program started.
// The launcher runs, without any shell, every value one argument of its own,
//   pkexec /usr/bin/env -C FOLDER NAME=VALUE... QX_LAUNCH_STARTED_FD=1
//          PROGRAM ARGUMENTS...
// with the standard output of pkexec on a pipe, and waits for the first of:
// - the started-signal: the program, once it runs, calls
//   SignalLaunchStarted, which writes one byte into that pipe; the start
//   succeeded and the launcher returns while the program runs on;
// - the end of the pipe without the signal: pkexec refused, env could not
//   enter the folder or start the program, or the program ended before it
//   signalled. The launcher collects the status of pkexec (which has ended
//   by then) and answers the failure with its reason.
// A program started elevated must therefore call SignalLaunchStarted as
// soon as it runs; until it does, the caller waits (also while the user
// takes their time with the authentication dialog). Its standard output
// is that pipe until then, and /dev/null after; its standard error is the
// caller's.
#pragma once

#include <functional>
#include <vector>

#include "text/UnicodeText.h"

struct TLaunchRequest {
  UnicodeString FileName;                // program file; a bare name is looked up on PATH
  std::vector<UnicodeString> Arguments;  // without the program name
  UnicodeString Directory;               // working folder; "" keeps the caller's
  // Variables, "NAME=VALUE", handed to an elevated start, whose helper
  // clears the environment (see UserSessionEnvironment). An ordinary start
  // runs with the caller's environment and does not use them.
  std::vector<UnicodeString> Environment;
  bool Elevated = false;  // run as the administrator (root)
};

// The outcome of a start: whether the program runs, and when it does not,
// why (an English text for the message that reports it).
struct TLaunchResult {
  bool Started = false;
  UnicodeString Reason;
};

// Starts the program. An ordinary start succeeds once the program is
// running, and fails when it cannot be started (missing, not executable, a
// bad working folder). An elevated start succeeds once the program has
// signalled that it runs, and fails, with the reason, when pkexec is not
// installed, the user dismissed its dialog (126), no authorisation could be
// had (127, such as without an authentication agent), the program cannot
// be started, its path holds "=" (env would take it for a variable), or it
// ended before it signalled.
TLaunchResult StartProgram(const TLaunchRequest& request);
// StartProgram's answer alone: true when the program was started.
bool LaunchProgram(const TLaunchRequest& request);

// Starts the program as a child of this process, with the caller's standard
// streams, and waits until it ends. Answers its exit status (128 + the
// signal's number when a signal ended it), or -1 when it cannot be started.
// An elevated request is not waited for: it answers -1. With a hook set,
// the hook's true answers 0 and its false -1.
int LaunchProgramAndWait(const TLaunchRequest& request);

// The elevation helper (pkexec) found on PATH; "" when it is not installed.
UnicodeString FindElevationHelper();

// What a program started elevated needs to act for the user of this
// process, whose variables pkexec does not pass on: those of HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME, DISPLAY, XAUTHORITY, WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR that are set, in this order; then XDG_DESKTOP_DIR, the
// user's desktop folder as this process finds it (made now, by the user,
// when missing; left out when it cannot be found); and PKEXEC_UID, this
// process's real user id. pkexec sets PKEXEC_UID to the same value itself;
// it is passed here too so that the program finds it whatever the helper.
// (Without XAUTHORITY, the X library reads $HOME/.Xauthority: the user's,
// since HOME goes along.)
std::vector<UnicodeString> UserSessionEnvironment();

// The started-signal: the variable that names the descriptor, and the byte
// written into it.
inline constexpr const char* LaunchStartedVariable = "QX_LAUNCH_STARTED_FD";
inline constexpr char LaunchStartedByte = 'x';

// Called by a program as soon as it runs. When the variable
// QX_LAUNCH_STARTED_FD names an open descriptor, writes the started-signal
// into it and then points the descriptor at /dev/null, so that the caller's
// pipe ends and later output goes nowhere; the variable is removed, so that
// programs started from here do not signal again. A caller that has gone
// meanwhile does not end this program (no SIGPIPE). Without the variable it
// does nothing.
void SignalLaunchStarted();

// Replaces the starting of programs (for tests): while a hook is set, every
// request goes to it and its answer is returned (a false one with a reason
// that says so). An empty hook removes it.
using TLaunchHook = std::function<bool(const TLaunchRequest&)>;
void SetLaunchHook(TLaunchHook hook);
