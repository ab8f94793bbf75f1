// The native handle of the POSIX back end: a file descriptor. Only its
// type is named here, so that the shared headers that hold one need no
// system header.
#pragma once

using TNativeHandle = int;
inline constexpr TNativeHandle kNoNativeHandle = -1;
