// The way the platform's services answer a failure that is no exception:
// false, with the system's reason (its error code, core/SysErrorCodes.h)
// stored where the caller asked for it.
#pragma once

inline bool FailWith(int* Error, int Code) {
  if (Error != nullptr) *Error = Code;
  return false;
}
