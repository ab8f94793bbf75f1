// The single-byte "ANSI" code page: the one that the library's byte/text
// conversions (StrToBlob, BlobToStr, text files, 8-bit string fields) use.
// A library setting. It starts as the back end's default
// (text/CodePagePort.h): on Windows the system's ANSI code page, as a
// Windows program has it; on Linux windows-1250, the code page of the
// systems the suite comes from.
#pragma once

#include "text/UnicodeText.h"

// Selects the code page by its ICU converter name ("windows-1250",
// "windows-1252", "cp1250", "iso-8859-2", "ibm-037", ...). Throws Exception
// when the system does not know the name or the code page is not
// single-byte.
void SetAnsiCodePage(const std::string& name);
std::string AnsiCodePage();

// Encodes text into the code page; characters it cannot hold become '?',
// the code page's default character.
RawByteString AnsiEncode(std::u16string_view text);
// Decodes bytes of the code page; every byte maps to one character.
UnicodeString AnsiDecode(std::string_view bytes);
// The text as encoding it and decoding the bytes back gives it: each
// character the code page cannot hold becomes the code page's '?'. One pass,
// with no byte string in between.
UnicodeString AnsiRoundTrip(std::u16string_view text);
// Whether every byte is ASCII and the code page reads it as itself: such
// bytes are already their own UTF-8, so a caller that wants UTF-8 can use
// them without decoding.
bool AnsiIsAscii(std::string_view bytes);
