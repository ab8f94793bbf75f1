#include "shell/UserRights.h"

#include <unistd.h>

namespace {
std::optional<bool>& Override() {
  static std::optional<bool> value;
  return value;
}
}  // namespace

int IsUserAnAdmin() {
  if (Override().has_value()) return *Override() ? 1 : 0;
  return ::geteuid() == 0 ? 1 : 0;
}

void SetUserAnAdminOverride(std::optional<bool> isAdmin) { Override() = isAdmin; }
