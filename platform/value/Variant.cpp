/*
 * Holds one value under a type tag and converts it on request. FType decides which storage field
 * counts: FInt, FDouble, FText, FAnsi or one of the two array pointers, so a factory has to set
 * tag and field together. Each conversion switches on the tag; for the text kinds the numeric,
 * boolean and date conversions go through AsString first and then parse. Empty converts to zero,
 * false or empty text, while Null gives empty text but raises an error in the other conversions.
 */
#include "value/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Exceptions.h"
#include "text/CodePage.h"

Variant Variant::Null() {
  Variant v;
  v.FType = varNull;
  return v;
}
// True is stored as -1, the OLE convention of all bits set, and AsInt64 and AsDouble return it as
// -1 too.
Variant::Variant(bool v) : FType(varBoolean), FInt(v ? -1 : 0) {}
Variant::Variant(int16_t v) : FType(varSmallint), FInt(v) {}
Variant::Variant(int32_t v) : FType(varInteger), FInt(v) {}
Variant::Variant(int64_t v) : FType(varInt64), FInt(v) {}
Variant::Variant(uint32_t v) : FType(varLongWord), FInt(v) {}
// Values from 2^63 up are kept as the same bits and look negative in FInt, so printing or widening
// them needs a cast back to unsigned.
Variant::Variant(uint64_t v) : FType(varUInt64), FInt(static_cast<int64_t>(v)) {}
Variant::Variant(float v) : FType(varSingle), FDouble(v) {}
Variant::Variant(double v) : FType(varDouble), FDouble(v) {}
// A null pointer becomes an empty string, not a Null variant.
Variant::Variant(const char16_t* v) : FType(varUString), FText(v ? v : u"") {}
Variant::Variant(UnicodeString v) : FType(varUString), FText(std::move(v)) {}

Variant Variant::FromAnsiString(RawByteString bytes) {
  Variant v;
  v.FType = varString;
  // The bytes stay undecoded here; AsString decodes them through AnsiDecode each time it is
  // called.
  v.FAnsi = std::move(bytes);
  return v;
}
Variant Variant::FromOleStr(UnicodeString s) {
  Variant v(std::move(s));
  // The constructor has tagged the text as varUString; only the tag changes, since both kinds keep
  // their text in FText.
  v.FType = varOleStr;
  return v;
}
Variant Variant::FromDate(TDateTime d) {
  Variant v;
  v.FType = varDate;
  v.FDouble = d;
  return v;
}
Variant Variant::FromCurrency(int64_t scaled) {
  Variant v;
  v.FType = varCurrency;
  // The caller passes the amount already multiplied by 10000: 12.5 comes in as 125000.
  v.FInt = scaled;
  return v;
}
Variant Variant::FromShortInt(int8_t x) {
  Variant v;
  v.FType = varShortInt;
  v.FInt = x;
  return v;
}
Variant Variant::FromByte(uint8_t x) {
  Variant v;
  v.FType = varByte;
  v.FInt = x;
  return v;
}
Variant Variant::FromWord(uint16_t x) {
  Variant v;
  v.FType = varWord;
  v.FInt = x;
  return v;
}
Variant Variant::FromBytes(std::vector<uint8_t> bytes) {
  Variant v;
  v.FType = varArray | varByte;
  // Copies of the variant share this one buffer instead of duplicating the bytes.
  v.FBytes = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  return v;
}
Variant Variant::ArrayOf(std::vector<Variant> items) {
  Variant v;
  v.FType = varArray | 0x000C;  // array of variants
  v.FItems = std::make_shared<std::vector<Variant>>(std::move(items));
  return v;
}

const std::vector<uint8_t>& Variant::Bytes() const {
  // Static, so the returned reference stays valid for a variant that holds no byte array.
  static const std::vector<uint8_t> empty;
  return FBytes ? *FBytes : empty;
}

UnicodeString VarTypeName(uint16_t t) {
  // Strips the array flag and names the base kind: varArray | varByte gives "Array Byte".
  if (t & varArray) return u"Array " + VarTypeName(t & ~varArray);
  switch (t) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varSingle: return u"Single";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varOleStr: return u"OleStr";
    case varBoolean: return u"Boolean";
    case 0x000C: return u"Variant";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"Cardinal";
    case varInt64: return u"Int64";
    case varUInt64: return u"UInt64";
    case varString: return u"String";
    case varUString: return u"UnicodeString";
    default: return u"Unknown";
  }
}

namespace {

// Being noreturn, it lets a case end in this call without falling into the next one or returning a
// value.
[[noreturn]] void CastError(uint16_t from, uint16_t to) {
  throw EVariantError(u"Could not convert variant of type (" + VarTypeName(from) + u") into type (" +
                      VarTypeName(to) + u")");
}

// UInt64 is left out because IntToStr(FInt) would print its upper half as negative numbers; the
// conversions handle it separately.
bool IsIntegerKind(uint16_t t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

// Shortest text that reads back as the same double, with '.' as separator.
UnicodeString FloatText(double d) {
  char buf[40];
  // 17 significant digits identify any finite double, but fewer often do: 0.1 stops at 15, while
  // 0.1 + 0.2 needs all 17 and prints 0.30000000000000004. NaN never equals itself, so it runs
  // through all three rounds.
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return Utf8ToString(buf);
}

bool ParseDouble(const UnicodeString& s, double& out) {
  std::string a = StringToUtf8(Trim(s));
  // Without this test an empty text would pass as 0: strtod converts nothing and leaves end on the
  // terminator, which the last check accepts.
  if (a.empty()) return false;
  char* end = nullptr;
  out = std::strtod(a.c_str(), &end);
  // The whole text must be consumed, so "12abc" is refused.
  return end != nullptr && *end == '\0';
}

UnicodeString TwoDigits(int v) {
  UnicodeString s = IntToStr(v);
  return s.size() < 2 ? u"0" + s : s;
}

}  // namespace

UnicodeString Variant::AsString() const {
  switch (FType) {
    case varEmpty: case varNull: return UnicodeString();
    case varBoolean: return FInt ? u"True" : u"False";
    case varUInt64: {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(FInt));
      return Utf8ToString(buf);
    }
    case varSingle: case varDouble: return FloatText(FDouble);
    case varCurrency: return FloatText(static_cast<double>(FInt) / 10000.0);
    case varDate: {
      int y, m, d, h, n, s, z;
      DecodeDate(FDouble, y, m, d);
      DecodeTime(FDouble, h, n, s, z);
      UnicodeString r = IntToStr(y) + u"-" + TwoDigits(m) + u"-" + TwoDigits(d);
      // A date whose time parts are all zero prints as the date alone, "2024-01-01"; at noon it
      // prints "2024-01-01 12:00:00".
      if (h || n || s || z) r += u" " + TwoDigits(h) + u":" + TwoDigits(n) + u":" + TwoDigits(s);
      return r;
    }
    case varOleStr: case varUString: return FText;
    case varString: return AnsiDecode(FAnsi);
    default:
      if (IsIntegerKind(FType)) return IntToStr(FInt);
      CastError(FType, varUString);
  }
}

int64_t Variant::AsInt64() const {
  switch (FType) {
    case varEmpty: return 0;
    case varNull: CastError(FType, varInt64);
    case varBoolean: return FInt ? -1 : 0;
    case varUInt64: return FInt;
    case varSingle: case varDouble: case varDate:
      // The bound lies just under 2^63 (about 9.223e18), so llrint can't overflow; NaN and
      // infinities are refused as well.
      if (!std::isfinite(FDouble) || std::fabs(FDouble) > 9.2e18) CastError(FType, varInt64);
      // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
      return std::llrint(FDouble);
    case varCurrency: return std::llrint(static_cast<double>(FInt) / 10000.0);
    case varOleStr: case varUString: case varString: {
      UnicodeString s = AsString();
      int64_t v;
      // Whole numbers are tried first because a double has 53 bits of precision:
      // "9007199254740993" would come back ending in 992. Texts such as "2.5" take the route
      // through ParseDouble and are rounded.
      if (TryStrToInt64(s, v)) return v;
      double d;
      if (ParseDouble(s, d) && std::isfinite(d) && std::fabs(d) < 9.2e18) return std::llrint(d);
      throw EVariantError(u"Could not convert variant of type (" + VarTypeName(FType) +
                          u") into type (Int64)");
    }
    default:
      if (IsIntegerKind(FType)) return FInt;
      CastError(FType, varInt64);
  }
}

int32_t Variant::AsInteger() const { return static_cast<int32_t>(AsInt64()); }

double Variant::AsDouble() const {
  switch (FType) {
    case varEmpty: return 0;
    case varNull: CastError(FType, varDouble);
    case varBoolean: return FInt ? -1.0 : 0.0;
    // Cast to unsigned first, or values from 2^63 up would turn negative.
    case varUInt64: return static_cast<double>(static_cast<uint64_t>(FInt));
    case varSingle: case varDouble: case varDate: return FDouble;
    case varCurrency: return static_cast<double>(FInt) / 10000.0;
    case varOleStr: case varUString: case varString: {
      double d;
      if (ParseDouble(AsString(), d)) return d;
      CastError(FType, varDouble);
    }
    default:
      if (IsIntegerKind(FType)) return static_cast<double>(FInt);
      CastError(FType, varDouble);
  }
}

bool Variant::AsBoolean() const {
  switch (FType) {
    case varEmpty: return false;
    case varNull: CastError(FType, varBoolean);
    case varBoolean: return FInt != 0;
    case varSingle: case varDouble: case varDate: return FDouble != 0;
    case varOleStr: case varUString: case varString: {
      UnicodeString s = Trim(AsString());
      // The words are tried before numbers, ignoring ASCII case. Otherwise any nonzero number is
      // true, so "-1" is true and "0" false, and a text like "yes" raises the error.
      if (SameTextAscii(s, u"True")) return true;
      if (SameTextAscii(s, u"False")) return false;
      double d;
      if (ParseDouble(s, d)) return d != 0;
      CastError(FType, varBoolean);
    }
    default:
      // Currency needs no scaling here: its smallest amount, 0.0001, is stored as 1 and is already
      // true.
      if (IsIntegerKind(FType) || FType == varUInt64 || FType == varCurrency) return FInt != 0;
      CastError(FType, varBoolean);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (FType) {
    case varDate: return FDouble;
    case varOleStr: case varUString: case varString: {
      // "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]" or a number of days.
      std::string a = StringToUtf8(Trim(AsString()));
      int y, m, d, h = 0, n = 0, s = 0, z = 0;
      // Parts that are absent keep their zeros, so a date alone means midnight. The count tells
      // how far the text matched: "45000.5" yields 1 and is left to ParseDouble below.
      int cnt = std::sscanf(a.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &m, &d, &h, &n, &s, &z);
      TDateTime r;
      if (cnt >= 3 && TryEncodeDate(y, m, d, r)) {
        TDateTime t;
        // Once the date is valid, a bad time such as hour 25 raises the error instead of trying
        // the text as a number.
        if (!TryEncodeTime(h, n, s, z, t)) CastError(FType, varDate);
        // The time moves away from zero on negative days, so day -2 at 06:00 becomes -2.25.
        return r >= 0 ? r + t : r - t;
      }
      double dd;
      if (ParseDouble(AsString(), dd)) return dd;
      CastError(FType, varDate);
    }
    default:
      // Other kinds count as a number of days; Empty gives day 0, and Null raises its error in
      // AsDouble.
      return AsDouble();
  }
}

bool Variant::operator==(const Variant& o) const {
  // Nothing is converted for the comparison: an Integer 1 and an Int64 1 are not equal.
  if (FType != o.FType) return false;
  switch (FType) {
    case varEmpty: case varNull: return true;
    case varSingle: case varDouble: case varDate: return FDouble == o.FDouble;
    case varOleStr: case varUString: return FText == o.FText;
    case varString: return FAnsi == o.FAnsi;
    default:
      if (FType & varArray) return FBytes == o.FBytes && FItems == o.FItems;
      return FInt == o.FInt;
  }
}
