// The SQL functions that every connection of the library registers, and the
// C++ routines behind some of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/UnicodeText.h"

struct sqlite3;

// Makes the library's 21 registrations on an open engine handle, in their
// fixed order. The registration results are not looked at.
void RegisterFunctions(sqlite3* Handle);

// Writes Value by the number pattern Format ("#,##0.00;(#,##0.00);zero"),
// with the decimal and thousands separators of the user's locale; an empty
// pattern gives the general form. Raises EConvertError "Format string too
// long" for a pattern of more than 224 characters.
UnicodeString FormatFloat(const UnicodeString& Format, double Value);

// zlib streams (RFC 1950) of a whole value in memory. Compress writes at
// zlib's default level; Uncompress reads a stream of any level and raises
// Exception with zlib's text for the code ("data error", "buffer error",
// "stream error", "need dictionary", ...).
std::vector<uint8_t> Compress(const void* data, size_t size);
std::vector<uint8_t> Uncompress(const void* data, size_t size);
