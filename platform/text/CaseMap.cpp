// Case mapping per code unit: ASCII and the surrogates here, every other
// unit by the back end's character data (text/CaseMapPort.h).
#include "text/CaseMap.h"

#include "text/CaseMapPort.h"

char16_t CharUpperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;  // a surrogate is not a character
  return SystemUpperUnit(c);
}

char16_t CharLowerUnit(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  return SystemLowerUnit(c);
}

void CharUpperBuff(char16_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) text[i] = CharUpperUnit(text[i]);
}

void CharLowerBuff(char16_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) text[i] = CharLowerUnit(text[i]);
}

UnicodeString WideUpperCase(std::u16string_view text) {
  UnicodeString out(text);
  CharUpperBuff(out.data(), out.size());
  return out;
}

UnicodeString WideLowerCase(std::u16string_view text) {
  UnicodeString out(text);
  CharLowerBuff(out.data(), out.size());
  return out;
}
