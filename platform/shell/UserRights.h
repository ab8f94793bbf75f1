// The administrator test of the shell.
#pragma once

#include <optional>

// Nonzero when the process has administrator rights: its effective user is
// root.
int IsUserAnAdmin();

// Replaces the answer (for tests); an empty value restores the real test.
void SetUserAnAdminOverride(std::optional<bool> isAdmin);
