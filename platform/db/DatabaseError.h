// EDatabaseError raised on behalf of a component: its text follows the
// component's name ("%s: %s"), or its owner's and its own name
// ("%s.%s: %s"); a component without a name raises the bare text.
#pragma once

#include <initializer_list>

#include "component/Component.h"
#include "core/Exceptions.h"

[[noreturn]] void DatabaseError(const UnicodeString& message, const TComponent* component = nullptr);

[[noreturn]] inline void DatabaseErrorFmt(std::u16string_view pattern, std::initializer_list<UnicodeString> args,
                                          const TComponent* component = nullptr) {
  DatabaseError(FillPlaceholders(pattern, args), component);
}
