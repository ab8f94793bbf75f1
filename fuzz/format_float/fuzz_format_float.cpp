// Fuzzes the number formatter behind FormatFloat with any pattern, value and
// separators, and the SQL function FormatFloat against it.
//
// Input: the first line holds the value, as any text strtod reads ("2.5",
// "-1e308", "0x1p-1074", "inf", "nan"), optionally followed by the decimal
// separator and the thousands separator (one character each; U+0000 as the
// thousands separator turns grouping off). The rest of the input is the
// pattern, in UTF-8.
#include <cmath>

#include "FuzzDatabase.h"
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "qx_SQLite3Functions.h"
#include "text/NumberFormat.h"

namespace {

constexpr size_t kMaxPatternLength = 224;

struct Input {
  double value = 0;
  TFormatSettings settings;
  UnicodeString pattern;
};

Input ReadInput(const uint8_t* data, size_t size) {
  std::string_view rest = fuzz::InputText(data, size);
  const std::string valueLine(fuzz::TakeLine(rest));
  Input in;
  char* end = nullptr;
  in.value = std::strtod(valueLine.c_str(), &end);
  std::string_view after(end);
  while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
  const UnicodeString separators = Utf8ToString(after);
  if (separators.size() >= 1) in.settings.DecimalSeparator = separators[0];
  if (separators.size() >= 2) in.settings.ThousandSeparator = separators[1];
  in.pattern = Utf8ToString(rest);
  return in;
}

// The formatter raises only for a pattern that is too long, and then with
// the conversion error.
UnicodeString FormatChecked(const Input& in) {
  try {
    UnicodeString text = FormatFloat(in.pattern, in.value, in.settings);
    fuzz::Require(in.pattern.size() <= kMaxPatternLength, "a pattern over 224 characters is refused");
    return text;
  } catch (const EConvertError& e) {
    fuzz::Require(in.pattern.size() > kMaxPatternLength, "only a pattern over 224 characters is refused");
    fuzz::Require(e.Message() == u"Format string too long", "the refusal says the pattern is too long");
    return UnicodeString();
  }
}

// The pattern as the function receives it: the engine, reading its UTF-8
// back as UTF-16, replaces the noncharacters U+FFFE and U+FFFF by U+FFFD.
UnicodeString AsTheEngineHandsItOver(UnicodeString text) {
  for (char16_t& c : text)
    if (c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  return text;
}

// The SQL function gives what the C++ formatter gives with the process's
// settings, up to the first U+0000 (texts reach the engine terminated).
void CheckSqlFunction(const Input& in) {
  static fuzz::MemoryStatement probe(u"select FormatFloat(?, ?)");
  UnicodeString expected;
  bool refused = false;
  try {
    expected = FormatFloat(AsTheEngineHandsItOver(in.pattern), in.value, DefaultFormatSettings());
  } catch (const EConvertError&) {
    refused = true;
  }
  TSQLite3Stmt& stmt = probe.Next();
  stmt.Bind_Str(1, in.pattern);
  stmt.Bind_Double(2, in.value);
  try {
    fuzz::Require(stmt.Step() == 100, "FormatFloat answers one row");
    fuzz::Require(!refused, "a refused pattern fails the statement");
    const size_t nul = expected.find(u'\0');
    if (nul != UnicodeString::npos) expected.resize(nul);
    fuzz::Require(stmt.Column_Type(0) == 3, "FormatFloat answers text");
    fuzz::Require(stmt.Column_Str(0) == expected, "the SQL function matches the formatter");
  } catch (const Exception& e) {
    fuzz::Require(refused, "only a refused pattern fails the statement");
    fuzz::Require(e.Message().find(u"Format string too long") != UnicodeString::npos,
                  "the statement fails with the formatter's message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input in = ReadInput(data, size);
  FormatChecked(in);
  // NaN binds as NULL, for which the function answers NULL.
  if (!std::isnan(in.value)) CheckSqlFunction(in);
  return 0;
}
