/*
 * Passes a copy request from the target to the source, and raises EConvertError naming both
 * classes when neither side can make the copy.
 */
#include "classes/Persistent.h"

#include "core/Exceptions.h"

void TPersistent::Assign(const TPersistent* Source) {
  if (Source == nullptr) AssignError(nullptr);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const UnicodeString from = Source != nullptr ? Source->ClassName() : UnicodeString(u"nil");
  throw EConvertError(u"Cannot assign a " + from + u" to a " + ClassName());
}
