#include "Settings.h"

#include "files/DirectoryListing.h"
#include "shell/Environment.h"

namespace {

const char16_t* const kShippedPackagePassword = u"738196";

// The variable that names the user's home folder, where the maker keeps the
// build tree.
#if defined(_WIN32)
const char* const kHomeVariable = "USERPROFILE";
#else
const char* const kHomeVariable = "HOME";
#endif

}  // namespace

UnicodeString PackagePassword() {
  const UnicodeString value = EnvironmentVariable(PackagePasswordVariable);
  return value.empty() ? UnicodeString(kShippedPackagePassword) : value;
}

UnicodeString BuildRoot() {
  UnicodeString value = EnvironmentVariable(BuildRootVariable);
  if (value.empty()) value = EnvironmentVariable(kHomeVariable);
  return ExcludeTrailingPathDelimiter(value);
}
