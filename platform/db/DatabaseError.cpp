/*
 * Raises EDatabaseError, prefixing the message with the component's name, and its owner's if that
 * is set too, as in "Owner.Component: message".
 */
#include "db/DatabaseError.h"

void DatabaseError(const UnicodeString& message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty()) {
    const TComponent* owner = component->Owner();
    if (owner != nullptr && !owner->Name().empty())
      throw EDatabaseError(owner->Name() + u"." + component->Name() + u": " + message);
    throw EDatabaseError(component->Name() + u": " + message);
  }
  throw EDatabaseError(message);
}

