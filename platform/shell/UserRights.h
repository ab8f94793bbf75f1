// The administrator test of the shell. The stand-in of IsUserAnAdmin lives
// in the namespace platform, so that a Windows back end can include the
// system's own headers beside it.
#pragma once

#include <optional>

namespace platform {
// Nonzero when the process has administrator rights: its effective user is
// root.
int IsUserAnAdmin();
}  // namespace platform

// Replaces the answer (for tests); an empty value restores the real test.
void SetUserAnAdminOverride(std::optional<bool> isAdmin);
