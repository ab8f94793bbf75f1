// The separators of numbers on Windows: the system's locale data
// (GetLocaleInfoEx), for a locale named as Windows names it ("sl-SI") or as
// a POSIX environment does ("sl_SI.UTF-8").
#include <windows.h>

#include <iterator>
#include <string>

#include "text/NumberFormat.h"

namespace {

bool IsCLocaleName(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// "sl_SI.UTF-8" and "sr_RS@latin" -> "sl-SI", "sr-RS": the language and the
// region, without the codeset and the modifier.
std::wstring WindowsLocaleName(const std::string& name) {
  std::wstring out;
  for (char c : name.substr(0, name.find_first_of(".@"))) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::wstring();  // no locale name has such a character
    out.push_back(c == '_' ? L'-' : static_cast<wchar_t>(c));
  }
  return out;
}

// The first character of a separator of the locale; U+0000 when the locale
// has none. False when the system cannot say.
bool LocaleSeparator(const wchar_t* locale, LCTYPE type, char16_t& out) {
  wchar_t text[8] = {};
  if (::GetLocaleInfoEx(locale, type, text, static_cast<int>(std::size(text))) == 0) return false;
  out = static_cast<char16_t>(text[0]);
  return true;
}

TFormatSettings SettingsOf(const wchar_t* locale) {
  TFormatSettings settings;
  char16_t decimal = 0, thousands = 0;
  if (LocaleSeparator(locale, LOCALE_SDECIMAL, decimal) && decimal != 0) settings.DecimalSeparator = decimal;
  if (LocaleSeparator(locale, LOCALE_STHOUSAND, thousands)) settings.ThousandSeparator = thousands;
  return settings;
}

}  // namespace

TFormatSettings FormatSettingsOfLocale(const std::string& LocaleName) {
  if (IsCLocaleName(LocaleName)) return TFormatSettings();
  const std::wstring locale = WindowsLocaleName(LocaleName);
  if (locale.empty() || !::IsValidLocaleName(locale.c_str())) return TFormatSettings();
  return SettingsOf(locale.c_str());
}

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings settings = SettingsOf(LOCALE_NAME_USER_DEFAULT);
  return settings;
}
