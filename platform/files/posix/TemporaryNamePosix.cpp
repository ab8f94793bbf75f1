// The random bytes of temporary names on Linux: getrandom, with the process
// id and a counter when it fails.
#include <sys/random.h>
#include <unistd.h>

#include "files/TemporaryName.h"

void TemporaryNameBytes(unsigned char* Bytes, size_t Count) {
  if (::getrandom(Bytes, Count, 0) == static_cast<ssize_t>(Count)) return;
  static unsigned counter = 0;
  const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
  for (size_t i = 0; i < Count; ++i) Bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
}
