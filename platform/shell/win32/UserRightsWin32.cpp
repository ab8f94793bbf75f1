// The administrator on Windows: IsUserAnAdmin of the shell, which answers
// whether the process's token holds the Administrators group enabled; under
// User Account Control that is so only in a process started elevated.
#include <windows.h>
#include <shlobj.h>

#include "shell/UserRightsPort.h"

bool ProcessHasAdminRights() { return ::IsUserAnAdmin() != FALSE; }
