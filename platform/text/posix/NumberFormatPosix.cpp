// The separators of numbers on POSIX systems: the C library's locale data
// (nl_langinfo), for a locale named as the environment names it.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/NumberFormat.h"

namespace {

bool IsCLocaleName(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// One separator from the locale's text: its first character when the
// locale's codeset is UTF-8 or the text is ASCII.
bool SeparatorFromLocale(const char* text, bool utf8, char16_t& out) {
  if (text == nullptr) return false;
  if (text[0] == 0) {
    out = 0;
    return true;
  }
  if (static_cast<unsigned char>(text[0]) < 0x80) {
    out = static_cast<char16_t>(text[0]);
    return true;
  }
  if (!utf8) return false;
  UnicodeString u = Utf8ToString(text);
  if (u.empty()) return false;
  out = u[0];
  return true;
}

const char* EnvironmentValue(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != 0 ? v : nullptr;
}

}  // namespace

TFormatSettings FormatSettingsOfLocale(const std::string& LocaleName) {
  TFormatSettings settings;
  if (IsCLocaleName(LocaleName)) return settings;
  locale_t loc = newlocale(LC_NUMERIC_MASK, LocaleName.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return settings;
  const char* codeset = nl_langinfo_l(CODESET, loc);
  const bool utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  char16_t decimal = settings.DecimalSeparator;
  char16_t thousands = settings.ThousandSeparator;
  if (SeparatorFromLocale(nl_langinfo_l(RADIXCHAR, loc), utf8, decimal) && decimal != 0)
    settings.DecimalSeparator = decimal;
  if (SeparatorFromLocale(nl_langinfo_l(THOUSEP, loc), utf8, thousands)) settings.ThousandSeparator = thousands;
  freelocale(loc);
  return settings;
}

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings settings = [] {
    const char* name = EnvironmentValue("LC_ALL");
    if (name == nullptr) name = EnvironmentValue("LC_NUMERIC");
    if (name == nullptr) name = EnvironmentValue("LANG");
    return FormatSettingsOfLocale(name != nullptr ? name : "");
  }();
  return settings;
}
