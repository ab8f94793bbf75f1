// The environment on Linux: the bytes of getenv, read as UTF-8.
#include <cstdlib>

#include "shell/Environment.h"

UnicodeString EnvironmentVariable(const char* Name) {
  const char* value = std::getenv(Name);
  return value == nullptr ? UnicodeString() : Utf8ToString(value);
}
