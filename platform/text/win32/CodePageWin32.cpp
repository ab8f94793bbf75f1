// Code pages on Windows: the system's conversion tables, read through
// MultiByteToWideChar one byte at a time. The library names code pages as
// ICU does ("windows-1250", "cp1250", "iso-8859-2", "ibm-037"); each name is
// turned into the number Windows knows the code page by.
#include <windows.h>

#include <cctype>
#include <string>
#include <string_view>

#include "text/CodePagePort.h"

namespace {

// Names of the code pages that have no number in their name. Multi-byte ones
// are here so that they are refused as such rather than as unknown.
struct TNamedCodePage {
  std::string_view name;
  UINT codePage;
};
constexpr TNamedCodePage kNamedCodePages[] = {
    {"utf-8", CP_UTF8},   {"utf8", CP_UTF8},       {"us-ascii", 20127},  {"ascii", 20127},
    {"koi8-r", 20866},    {"koi8-u", 21866},       {"macintosh", 10000}, {"shift_jis", 932},
    {"sjis", 932},        {"gbk", 936},            {"gb2312", 936},      {"big5", 950},
    {"euc-kr", 949},      {"euc-jp", 20932},       {"utf-7", CP_UTF7},
};

// A code page number written after a prefix: up to five decimal digits.
bool ParseNumber(std::string_view digits, UINT& number) {
  if (digits.empty() || digits.size() > 5) return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<UINT>(c - '0');
  }
  return true;
}

enum class TNameKind { CodePage, Unicode, Unknown };

// The Windows code page of an ICU-style name, compared without case.
TNameKind CodePageOfName(const std::string& name, UINT& codePage) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const std::string_view v(n);
  // UTF-16 and UTF-32 are no code pages of bytes at all.
  if (v.starts_with("utf-16") || v.starts_with("utf-32") || v == "ucs-2") return TNameKind::Unicode;
  for (const TNamedCodePage& named : kNamedCodePages) {
    if (v == named.name) {
      codePage = named.codePage;
      return TNameKind::CodePage;
    }
  }
  // "iso-8859-2" is Windows' 28592; the other prefixes carry the number.
  for (std::string_view iso : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    UINT part = 0;
    if (v.starts_with(iso) && ParseNumber(v.substr(iso.size()), part) && part >= 1 && part <= 16) {
      codePage = 28590 + part;
      return TNameKind::CodePage;
    }
  }
  for (std::string_view prefix : {"windows-", "cp", "ibm-", "ibm"}) {
    if (v.starts_with(prefix) && ParseNumber(v.substr(prefix.size()), codePage)) return TNameKind::CodePage;
  }
  return TNameKind::Unknown;
}

}  // namespace

TCodePageLookup SystemCodePageTable(const std::string& Name, std::array<char16_t, 256>& ToUnicode) {
  UINT codePage = 0;
  switch (CodePageOfName(Name, codePage)) {
    case TNameKind::Unicode: return TCodePageLookup::NotSingleByte;
    case TNameKind::Unknown: return TCodePageLookup::Unknown;
    case TNameKind::CodePage: break;
  }
  // The numbers below 4 and CP_SYMBOL stand for no table of their own.
  if (codePage <= CP_THREAD_ACP || codePage == CP_SYMBOL) return TCodePageLookup::Unknown;
  CPINFO info;
  if (!::IsValidCodePage(codePage) || !::GetCPInfo(codePage, &info)) return TCodePageLookup::Unknown;
  if (info.MaxCharSize != 1) return TCodePageLookup::NotSingleByte;
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2];
    // A byte the code page leaves undefined is refused here and stands for
    // the code point of its own value, as the conversion without
    // MB_ERR_INVALID_CHARS passes it through.
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    char16_t u = n == 1 ? static_cast<char16_t>(out[0]) : static_cast<char16_t>(b);
    if (b == 0x1A) u = 0x1A;
    ToUnicode[static_cast<size_t>(b)] = u;
  }
  return TCodePageLookup::Found;
}

std::string SystemDefaultCodePageName() {
  // The library's conversions need a single-byte code page; a system whose
  // ANSI code page has more bytes to a character (the East Asian ones, or
  // UTF-8) keeps the code page of the systems the suite comes from.
  const UINT acp = ::GetACP();
  CPINFO info;
  if (!::GetCPInfo(acp, &info) || info.MaxCharSize != 1) return "windows-1250";
  return "windows-" + std::to_string(acp);
}
