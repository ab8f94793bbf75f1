// The system's handle of an open file or folder, as the back end of the
// files service knows it (files/posix/: a descriptor). Code outside the back
// ends holds it only inside a TFileHandle (files/FileHandle.h) and hands it
// on without looking into it.
#pragma once

#if defined(_WIN32)
#include "files/win32/NativeHandle.h"
#else
#include "files/posix/NativeHandle.h"
#endif
