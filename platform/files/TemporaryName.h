// Names for the temporary files of the safe writer: hard to guess, so that
// nobody can plant an entry under the name before it is made, and unlikely
// to be taken, so that making the file exclusively rarely needs another try.
#pragma once

#include <cstddef>

#include "text/UnicodeText.h"

// "." + Name + "." + six letters and digits, as mkstemp makes them.
UnicodeString TemporaryNameFor(const UnicodeString& Name);

// Fills Bytes from the system's random source (the back end's part).
// Without that source they come from the process and a counter: names
// still unique enough, since a taken name only means another try.
void TemporaryNameBytes(unsigned char* Bytes, size_t Count);
