// The system's administrator test, for shell/UserRights.cpp: each back end
// answers it (shell/posix/UserRightsPosix.cpp).
#pragma once

// True when the process runs with the administrator's rights.
bool ProcessHasAdminRights();
