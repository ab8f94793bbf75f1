// The letters of a temporary name, from the back end's random bytes.
#include "files/TemporaryName.h"

UnicodeString TemporaryNameFor(const UnicodeString& Name) {
  static const char16_t kChars[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  TemporaryNameBytes(bytes, sizeof bytes);
  UnicodeString name = u"." + Name + u".";
  for (unsigned char b : bytes) name.push_back(kChars[b % (sizeof kChars / sizeof kChars[0] - 1)]);
  return name;
}
