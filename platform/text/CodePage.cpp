// The selected code page's tables and the conversions through them; the
// tables' content comes from the back end (text/CodePagePort.h).
#include "text/CodePage.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/Exceptions.h"
#include "text/CodePagePort.h"

namespace {

// A single-byte code page is fully described by its 256 decodings; encoding
// uses the inverse map. Both are built once per selected code page.
struct CodePageTables {
  std::string name;
  std::array<char16_t, 256> to_unicode{};
  std::unordered_map<char16_t, unsigned char> from_unicode;
  // Every byte below 0x80 reads as the ASCII character of its value.
  bool ascii_is_itself = false;
};

// The selected tables are read on every conversion, so readers take them
// without a lock. Tables once built stay alive (a switch of code page keeps
// the old ones), so a reader never holds a freed table.
std::mutex g_mutex;
std::vector<std::shared_ptr<const CodePageTables>> g_built;
std::atomic<const CodePageTables*> g_tables{nullptr};

std::shared_ptr<const CodePageTables> BuildTables(const std::string& name) {
  auto t = std::make_shared<CodePageTables>();
  switch (SystemCodePageTable(name, t->to_unicode)) {
    case TCodePageLookup::Found: break;
    case TCodePageLookup::Unknown: throw Exception(u"Unknown code page " + Utf8ToString(name));
    case TCodePageLookup::NotSingleByte:
      throw Exception(u"Code page " + Utf8ToString(name) + u" is not a single-byte code page");
  }
  t->name = name;
  for (int b = 255; b >= 0; --b) t->from_unicode[t->to_unicode[b]] = static_cast<unsigned char>(b);
  t->ascii_is_itself = true;
  for (char16_t b = 0; b < 0x80; ++b) t->ascii_is_itself = t->ascii_is_itself && t->to_unicode[b] == b;
  return t;
}

void Select(std::shared_ptr<const CodePageTables> tables) {
  g_built.push_back(std::move(tables));
  g_tables.store(g_built.back().get(), std::memory_order_release);
}

const CodePageTables* Tables() {
  if (const CodePageTables* t = g_tables.load(std::memory_order_acquire)) return t;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_tables.load(std::memory_order_acquire) == nullptr) Select(BuildTables(SystemDefaultCodePageName()));
  return g_tables.load(std::memory_order_acquire);
}

}  // namespace

void SetAnsiCodePage(const std::string& name) {
  auto t = BuildTables(name);
  std::lock_guard<std::mutex> lock(g_mutex);
  Select(std::move(t));
}

std::string AnsiCodePage() { return Tables()->name; }

RawByteString AnsiEncode(std::u16string_view text) {
  const CodePageTables* t = Tables();
  RawByteString out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80 && t->to_unicode[c] == c) {
      out[i] = static_cast<char>(c);
      continue;
    }
    auto it = t->from_unicode.find(c);
    out[i] = it != t->from_unicode.end() ? static_cast<char>(it->second) : '?';
  }
  return out;
}

UnicodeString AnsiDecode(std::string_view bytes) {
  const CodePageTables* t = Tables();
  UnicodeString out;
  out.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = t->to_unicode[static_cast<unsigned char>(bytes[i])];
  return out;
}

UnicodeString AnsiRoundTrip(std::u16string_view text) {
  const CodePageTables* t = Tables();
  UnicodeString out(text);
  for (char16_t& c : out) {
    if (c < 0x80 && t->to_unicode[c] == c) continue;
    // A character the code page holds decodes back to itself.
    if (t->from_unicode.find(c) == t->from_unicode.end()) c = t->to_unicode[static_cast<unsigned char>('?')];
  }
  return out;
}

bool AnsiIsAscii(std::string_view bytes) {
  const CodePageTables* t = Tables();
  if (t->ascii_is_itself) {
    unsigned char high = 0;
    for (char b : bytes) high |= static_cast<unsigned char>(b);
    return high < 0x80;
  }
  for (char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    if (c >= 0x80 || t->to_unicode[c] != c) return false;
  }
  return true;
}
