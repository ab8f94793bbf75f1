// The administrator test with its override for tests; the system's answer
// is the back end's (shell/UserRightsPort.h).
#include "shell/UserRights.h"

#include "shell/UserRightsPort.h"

namespace {
std::optional<bool>& Override() {
  static std::optional<bool> value;
  return value;
}
}  // namespace

int platform::IsUserAnAdmin() {
  if (Override().has_value()) return *Override() ? 1 : 0;
  return ProcessHasAdminRights() ? 1 : 0;
}

void SetUserAnAdminOverride(std::optional<bool> isAdmin) { Override() = isAdmin; }
