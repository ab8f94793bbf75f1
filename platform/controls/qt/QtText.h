// Conversions between the platform's UTF-16 text and Qt's QString (both
// UTF-16, so nothing is lost), for the Qt back ends.
#pragma once

#include <QString>
#include <string_view>

#include "text/UnicodeText.h"

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline UnicodeString FromQString(const QString& text) {
  return UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
