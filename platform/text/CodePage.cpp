#include "text/CodePage.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <unicode/ucnv.h>

#include "core/Exceptions.h"

namespace {

// A single-byte code page is fully described by its 256 decodings; encoding
// uses the inverse map. Both are built once per selected code page.
struct CodePageTables {
  std::string name;
  std::array<char16_t, 256> to_unicode{};
  std::unordered_map<char16_t, unsigned char> from_unicode;
};

std::mutex g_mutex;
std::shared_ptr<const CodePageTables> g_tables;

std::shared_ptr<const CodePageTables> BuildTables(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || cnv == nullptr)
    throw Exception(u"Unknown code page " + Utf8ToString(name));
  if (ucnv_getMaxCharSize(cnv) != 1) {
    ucnv_close(cnv);
    throw Exception(u"Code page " + Utf8ToString(name) + u" is not a single-byte code page");
  }
  auto t = std::make_shared<CodePageTables>();
  t->name = name;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    UChar out[4];
    status = U_ZERO_ERROR;
    ucnv_reset(cnv);
    int32_t n = ucnv_toUChars(cnv, out, 4, &in, 1, &status);
    // Bytes the code page leaves undefined pass through as the C1/Latin
    // code point of the same value, as the Windows conversion does.
    char16_t u = (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A)
                     ? static_cast<char16_t>(out[0])
                     : static_cast<char16_t>(b);
    if (b == 0x1A) u = 0x1A;
    t->to_unicode[b] = u;
  }
  ucnv_close(cnv);
  for (int b = 255; b >= 0; --b) t->from_unicode[t->to_unicode[b]] = static_cast<unsigned char>(b);
  return t;
}

std::shared_ptr<const CodePageTables> Tables() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_tables) g_tables = BuildTables("windows-1250");
  return g_tables;
}

}  // namespace

void SetAnsiCodePage(const std::string& name) {
  auto t = BuildTables(name);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tables = std::move(t);
}

std::string AnsiCodePage() { return Tables()->name; }

RawByteString AnsiEncode(std::u16string_view text) {
  auto t = Tables();
  RawByteString out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80 && t->to_unicode[c] == c) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    auto it = t->from_unicode.find(c);
    out.push_back(it != t->from_unicode.end() ? static_cast<char>(it->second) : '?');
  }
  return out;
}

UnicodeString AnsiDecode(std::string_view bytes) {
  auto t = Tables();
  UnicodeString out;
  out.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = t->to_unicode[static_cast<unsigned char>(bytes[i])];
  return out;
}
