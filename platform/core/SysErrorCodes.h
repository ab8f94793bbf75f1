// The system's reasons for a failure that the shared code of the platform
// tells apart, under names of their own.
//
// A failure travels through the platform as the system's own error code, so
// that SysErrorMessage (core/Exceptions.h) can word it as the system does:
// an errno value on POSIX systems, a Win32 error code (GetLastError) on
// Windows. Shared code never tests a system's number itself; it compares
// with these names, which each back end defines for its system
// (core/posix/SysErrorCodes.h, core/win32/SysErrorCodes.h).
//
//   kErrNotFound         there is no entry of that name
//   kErrExists           an entry of that name exists already
//   kErrIsFolder         a folder stands where a file is needed
//   kErrNotFolder        something other than a folder stands where one is needed
//   kErrBadHandle        the handle holds no open file
//   kErrLinkNotFollowed  a link stands there and was not followed
#pragma once

#if defined(_WIN32)
#include "core/win32/SysErrorCodes.h"
#else
#include "core/posix/SysErrorCodes.h"
#endif
