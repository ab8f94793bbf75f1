// The administrator on POSIX systems: the effective user root.
#include <unistd.h>

#include "shell/UserRightsPort.h"

bool ProcessHasAdminRights() { return ::geteuid() == 0; }
