// Language-neutral case mapping per UTF-16 code unit: the length of a text
// never changes, and a unit without a single-unit mapping stays as it is.
#pragma once

#include "text/UnicodeText.h"

char16_t CharUpperUnit(char16_t c);
char16_t CharLowerUnit(char16_t c);
void CharUpperBuff(char16_t* text, size_t length);
void CharLowerBuff(char16_t* text, size_t length);
UnicodeString WideUpperCase(std::u16string_view text);
UnicodeString WideLowerCase(std::u16string_view text);
