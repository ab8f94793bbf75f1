#include "Settings.h"

#include <cstdlib>

#include "files/DirectoryListing.h"

namespace {

const char16_t* const kShippedPackagePassword = u"738196";

// The variable's value; "" when it is unset.
UnicodeString EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? UnicodeString() : Utf8ToString(value);
}

}  // namespace

UnicodeString PackagePassword() {
  const UnicodeString value = EnvironmentText(PackagePasswordVariable);
  return value.empty() ? UnicodeString(kShippedPackagePassword) : value;
}

UnicodeString BuildRoot() {
  UnicodeString value = EnvironmentText(BuildRootVariable);
  if (value.empty()) value = EnvironmentText("HOME");
  return ExcludeTrailingPathDelimiter(value);
}
