/*
 * Converts between UTF-8 and UTF-16 one code point at a time, putting U+FFFD in place of malformed
 * input rather than failing. Integers are written and parsed as plain ASCII, with Trim removing
 * the blanks around the text first. The case functions touch only the ASCII letters, so their
 * results do not depend on a locale and keep the length of the text.
 */
#include "text/UnicodeText.h"

#include <charconv>
#include <cstring>

UnicodeString Utf8ToString(std::string_view s) {
  // A byte of UTF-8 never gives more than one UTF-16 unit (a four-byte
  // sequence gives two): the text is written into a buffer of the byte
  // count and cut to what was written.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  UnicodeString out(n, u'\0');
  char16_t* d = out.data();
  size_t i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      *d++ = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    int extra;
    uint32_t cp, min;
    // The lead byte gives the number of bytes to follow and the top bits of the code point. min is
    // the smallest value that needs this length, so the overlong C0 80, which decodes to 0, is
    // refused below.
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else { *d++ = u'\uFFFD'; ++i; continue; }
    bool ok = true;
    size_t j = 1;
    for (; ok && j <= static_cast<size_t>(extra); ++j) {
      // The bounds test comes first, so a sequence cut off by the end of the text fails without
      // reading past it.
      if (i + j >= n || (p[i + j] & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (p[i + j] & 0x3F);
    }
    // Only the lead byte is given up, so E2 82 41 becomes two U+FFFD and then "A".
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *d++ = u'\uFFFD';
      ++i;  // resynchronise on the next byte
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *d++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(d - out.data()));
  return out;
}

UnicodeString Utf8ToString(const char* utf8) {
  if (utf8 == nullptr) return UnicodeString();
  return Utf8ToString(std::string_view(utf8, std::strlen(utf8)));
}

RawUTF8 StringToUtf8(std::u16string_view s) {
  RawUTF8 out;
  // An estimate only: text with many three-byte characters outgrows it and the string reallocates.
  out.reserve(s.size() + s.size() / 2);
  const size_t n = s.size();
  // The leading run of ASCII, all of most SQL and names, is copied as it
  // is, without an append per character.
  size_t i = 0;
  while (i < n && s[i] < 0x80) ++i;
  out.resize(i);
  for (size_t k = 0; k < i; ++k) out[k] = static_cast<char>(s[k]);
  for (; i < n; ++i) {
    uint32_t cp = s[i];
    // A high surrogate counts only with a low one right after it; at the end of the text it is a
    // lone one.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      // Steps over the low surrogate, which is already part of cp.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

UnicodeString IntToStr(int64_t value) {
  // The longest value, the minimum int64_t, takes 20 characters.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return UnicodeString(buf, res.ptr);
}

bool TryStrToInt64(std::u16string_view text, int64_t& value) {
  UnicodeString t = Trim(text);
  // The limit counts leading zeros too, so a small number padded beyond 22 characters is refused.
  if (t.empty() || t.size() > 22) return false;
  std::string ascii;
  for (char16_t c : t) {
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  const char* first = ascii.data();
  // std::from_chars takes a minus sign but not a plus.
  if (*first == '+') ++first;
  auto res = std::from_chars(first, ascii.data() + ascii.size(), value);
  // Overflow sets ec, and leftover characters stop ptr short of the end. With "12x" the answer is
  // false although value already holds 12.
  return res.ec == std::errc() && res.ptr == ascii.data() + ascii.size();
}

UnicodeString Trim(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= 32) ++b;
  while (e > b && text[e - 1] <= 32) --e;
  return UnicodeString(text.substr(b, e - b));
}

UnicodeString UpperCaseAscii(std::u16string_view text) {
  UnicodeString out(text);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return out;
}

UnicodeString LowerCaseAscii(std::u16string_view text) {
  UnicodeString out(text);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  // Folding never changes the length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}
