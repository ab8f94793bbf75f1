// The native handle of the Windows back end: a HANDLE, which windows.h
// declares as void*. Only its type and the value of no handle
// (INVALID_HANDLE_VALUE, the all-ones pointer that CreateFileW answers on
// failure) are named here, so that the shared headers that hold one need no
// windows.h.
#pragma once

#include <cstdint>

using TNativeHandle = void*;
inline TNativeHandle const kNoNativeHandle = reinterpret_cast<TNativeHandle>(~std::uintptr_t{0});
