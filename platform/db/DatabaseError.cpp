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

UnicodeString FormatMessage(std::u16string_view pattern, std::initializer_list<UnicodeString> args) {
  UnicodeString text;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' && arg != args.end()) {
      text += *arg++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}
