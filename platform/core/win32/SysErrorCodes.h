// The error codes that the shared code tells apart (core/SysErrorCodes.h),
// as Win32 error codes. The numbers are those of Windows' winerror.h,
// written out so that the shared headers need no windows.h; the back end
// checks them against it where MinGW's copy has them
// (core/win32/SysErrorMessageWin32.cpp).
#pragma once

inline constexpr int kErrNotFound = 2;           // ERROR_FILE_NOT_FOUND
inline constexpr int kErrExists = 80;            // ERROR_FILE_EXISTS
inline constexpr int kErrIsFolder = 336;         // ERROR_DIRECTORY_NOT_SUPPORTED
inline constexpr int kErrNotFolder = 267;        // ERROR_DIRECTORY ("The directory name is invalid")
inline constexpr int kErrBadHandle = 6;          // ERROR_INVALID_HANDLE
inline constexpr int kErrLinkNotFollowed = 681;  // ERROR_STOPPED_ON_SYMLINK
