// The error codes that the shared code tells apart (core/SysErrorCodes.h),
// as errno values.
#pragma once

#include <cerrno>

inline constexpr int kErrNotFound = ENOENT;
inline constexpr int kErrExists = EEXIST;
inline constexpr int kErrIsFolder = EISDIR;
inline constexpr int kErrNotFolder = ENOTDIR;
inline constexpr int kErrBadHandle = EBADF;
inline constexpr int kErrLinkNotFollowed = ELOOP;
