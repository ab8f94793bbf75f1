// The random bytes of temporary names on Windows: the system's preferred
// random source (BCryptGenRandom), with the process id, the tick count and a
// counter when it fails.
#include <windows.h>
#include <bcrypt.h>

#include "files/TemporaryName.h"

void TemporaryNameBytes(unsigned char* Bytes, size_t Count) {
  if (Count <= ULONG_MAX && BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, Bytes, static_cast<ULONG>(Count),
                                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return;
  static unsigned counter = 0;
  const unsigned seed = static_cast<unsigned>(::GetCurrentProcessId()) * 2654435761u +
                        static_cast<unsigned>(::GetTickCount64()) * 97u + ++counter * 40503u;
  for (size_t i = 0; i < Count; ++i) Bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
}
