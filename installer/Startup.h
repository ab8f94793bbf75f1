// The start-up of the installer: the command-line tail, the relocation of
// the program and its package into the per-user folder with a restart from
// there, and the offer to restart with administrator rights.
#pragma once

#include <string_view>

#include "text/UnicodeText.h"

// The user's local application-data folder; set when the run is not a
// preparation run.
extern UnicodeString LocalAppDataPath;
// "/PREPARE" when a parameter asks for preparation; the command-line tail
// just before a restart; else empty.
extern UnicodeString RunParams;

// The command line of the process without the program's own name, the
// arguments exactly as written.
UnicodeString CommandLineTail();
// The same rule applied to a given command line: a leading quoted name is
// cut up to its closing quote and the character after it; an unquoted name
// up to and with the first blank. Without the closing quote or the blank
// the tail is empty.
UnicodeString CommandLineTail(std::u16string_view commandLine);

// The exit status of the copy that an unattended relocation started and
// waited for; 1 when it could not be started.
extern int HandOverExitStatus;

// The name of the per-user folder under LocalAppDataPath, and the names the
// program and its package bear there.
inline constexpr std::u16string_view PerUserFolderName = u"QX sistemi";
inline constexpr std::u16string_view ProgramName = u"UpdateTAVO";
inline constexpr std::u16string_view PackageExtension = u".db3";

// LocalAppDataPath + the per-user folder, and the two files in it.
UnicodeString PerUserFolder();
UnicodeString RelocatedProgramFile();
UnicodeString RelocatedPackageFile();

// How the start-up ends.
enum class TStartupEnd {
  ShowMainWindow,          // the message loop runs with the main window
  HandedOverByRelocation,  // a copy in the per-user folder was started
  HandedOverByElevation,   // an elevated copy was started
};

// The start-up after the main window is made: the started-signal to the
// process that started this one elevated (SignalLaunchStarted; nothing
// when it was started otherwise), the preparation scan, the relocation and
// the elevation offer. Errors of the relocation (a folder or file that
// cannot be made, deleted or copied) are raised as EOSError with the path
// and the system's reason; then no copy is started and no half-made copy
// is left under the final names.
TStartupEnd RunStartupSequence();

// The relocation alone: false when the program already runs from the
// per-user folder; else the folder is made, the copies are made, the copy
// is started by its full path with the command-line tail, and the answer is
// true. In the unattended mode the copy is waited for, and its exit status
// kept in HandOverExitStatus.
//
// The per-user folder is opened without following a link: on Linux it must
// be a real folder of the user's own that others cannot write to; on
// Windows it must be no reparse point (the profile's own permissions keep
// other users out of it).
bool RelocateIntoPerUserFolder();

// The elevation offer alone: asks "Zaženi aplikacijo kot skrbnik?" when the
// process lacks administrator rights; on Yes starts the elevated copy of
// the per-user folder with the command-line tail, for this user,
// and answers true once the copy runs. On Linux RunElevated hands over the
// user's home, folders, desktop, display and user id, so the copy finds
// itself in this user's per-user folder and does not relocate again; on
// Windows the elevated copy runs as the same user through User Account
// Control and has the same folders. When the copy cannot be started (on
// Linux: no pkexec, no authentication agent, the dialog dismissed, pkexec
// status 126 or 127, the copy ended at once; on Windows: the prompt
// declined, or the system could not start it) a warning says so and why,
// and the answer is false: the start-up goes on without elevation, as after
// No.
bool OfferElevation();
