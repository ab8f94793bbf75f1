/*
 * Holds the parameters of a SQL statement and turns named markers in its text into positional
 * question marks. ParseSQL walks the text once and, when asked, appends one entry per marker
 * through CreateParam, so the order of the list matches the order of the question marks. Those
 * entries start with an unknown type, which the first typed setter, or SetValue with a value of a
 * recognised kind, fills in. Lookups by name compare without regard to case and stop at the first
 * match.
 */
#include "db/Params.h"

#include "db/DatabaseError.h"

// A type that is already set is kept, even if the value is of another kind. A null value leaves an
// unknown type unknown, so a later value can still decide it, and marks the parameter unbound.
void TParam::SetValue(const Variant& v) {
  FValue = v;
  if (FDataType == ftUnknown) {
    switch (v.VType()) {
      case varSmallint: case varShortInt: case varByte: FDataType = ftSmallint; break;
      // An unsigned 16-bit value can reach 65535, beyond a signed smallint, so it takes the next
      // wider type; the same holds for varLongWord below.
      case varInteger: case varWord: FDataType = ftInteger; break;
      case varInt64: case varLongWord: case varUInt64: FDataType = ftLargeint; break;
      case varSingle: case varDouble: FDataType = ftFloat; break;
      case varCurrency: FDataType = ftCurrency; break;
      case varDate: FDataType = ftDateTime; break;
      case varBoolean: FDataType = ftBoolean; break;
      case varOleStr: case varUString: FDataType = ftWideString; break;
      case varString: FDataType = ftString; break;
      default:
        if (v.VType() == (varArray | varByte)) FDataType = ftBlob;
        break;
    }
  }
  FBound = !FValue.IsNull() && !FValue.IsEmpty();
}

void TParam::SetAsString(const UnicodeString& v) { FDataType = ftString; FValue = Variant(v); FBound = true; }
void TParam::SetAsWideString(const UnicodeString& v) { FDataType = ftWideString; FValue = Variant(v); FBound = true; }
void TParam::SetAsMemo(const UnicodeString& v) { FDataType = ftMemo; FValue = Variant(v); FBound = true; }
void TParam::SetAsInteger(int32_t v) { FDataType = ftInteger; FValue = Variant(v); FBound = true; }
void TParam::SetAsSmallInt(int16_t v) { FDataType = ftSmallint; FValue = Variant(v); FBound = true; }
void TParam::SetAsLargeInt(int64_t v) { FDataType = ftLargeint; FValue = Variant(v); FBound = true; }
void TParam::SetAsFloat(double v) { FDataType = ftFloat; FValue = Variant(v); FBound = true; }
void TParam::SetAsCurrency(double v) {
  FDataType = ftCurrency;
  // Currency is held as a whole number of ten-thousandths, rounded half away from zero: 1.23456
  // gives 12345.6, plus 0.5 is 12346.1, cut to 12346, which stands for 1.2346. The cast truncates
  // toward zero, hence the negative half for negative amounts.
  FValue = Variant::FromCurrency(static_cast<int64_t>(v * 10000.0 + (v < 0 ? -0.5 : 0.5)));
  FBound = true;
}
void TParam::SetAsBoolean(bool v) { FDataType = ftBoolean; FValue = Variant(v); FBound = true; }
void TParam::SetAsDate(TDateTime v) { FDataType = ftDate; FValue = Variant::FromDate(v); FBound = true; }
void TParam::SetAsTime(TDateTime v) { FDataType = ftTime; FValue = Variant::FromDate(v); FBound = true; }
void TParam::SetAsDateTime(TDateTime v) { FDataType = ftDateTime; FValue = Variant::FromDate(v); FBound = true; }
void TParam::SetAsSQLTimeStamp(const TSQLTimeStamp& v) {
  FDataType = ftTimeStamp;
  FValue = Variant::FromDate(SQLTimeStampToDateTime(v));
  FBound = true;
}
void TParam::SetAsBlob(std::vector<uint8_t> bytes) {
  FDataType = ftBlob;
  FValue = Variant::FromBytes(std::move(bytes));
  FBound = true;
}

std::vector<uint8_t> TParam::AsBytes() const {
  if (IsNull()) return {};
  if (FValue.VType() == (varArray | varByte)) return FValue.Bytes();
  // Single-byte text hands over its stored bytes unchanged instead of passing through UTF-16 and
  // UTF-8.
  if (FValue.VType() == varString) {
    const auto& a = FValue.AnsiBytes();
    return std::vector<uint8_t>(a.begin(), a.end());
  }
  RawUTF8 u = StringToUtf8(FValue.AsString());
  return std::vector<uint8_t>(u.begin(), u.end());
}

void TParam::Assign(const TParam& other) {
  FName = other.FName;
  FDataType = other.FDataType;
  FParamType = other.FParamType;
  FValue = other.FValue;
  FBound = other.FBound;
}

void TParam::AssignValue(const TParam& other) {
  FDataType = other.FDataType;
  FValue = other.FValue;
}

TParam& TParams::CreateParam(TFieldType type, const UnicodeString& name, TParamType paramType) {
  auto p = std::make_unique<TParam>(name, type);
  p->SetParamType(paramType);
  FItems.push_back(std::move(p));
  // Entries are held by pointer, so this reference survives later growth of the list, but not
  // Clear or Assign.
  return *FItems.back();
}

TParam* TParams::FindParam(const UnicodeString& name) {
  for (auto& p : FItems)
    if (SameTextAscii(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(const UnicodeString& name) {
  TParam* p = FindParam(name);
  if (p == nullptr) DatabaseError(u"Parameter '" + name + u"' not found");
  return *p;
}

void TParams::Assign(const TParams& other) {
  // Without this test, clearing the list would also empty the source.
  if (this == &other) return;
  FItems.clear();
  for (const auto& p : other.FItems) {
    auto copy = std::make_unique<TParam>();
    copy->Assign(*p);
    FItems.push_back(std::move(copy));
  }
}

void TParams::AssignValues(const TParams& other) {
  for (const auto& src : other.FItems) {
    for (auto& dst : FItems) {
      if (SameTextAscii(dst->Name(), src->Name())) {
        // Replaces the whole entry, including parameter type and bound flag. Every entry of that
        // name is filled, and if the source repeats a name, its last entry wins.
        dst->Assign(*src);
        dst->SetName(src->Name());
      }
    }
  }
}

namespace {

bool IsQuote(char16_t c) { return c == u'\'' || c == u'"' || c == u'`'; }

bool EndsName(char16_t c) {
  return c == u' ' || c == u'\r' || c == u'\n' || c == u',' || c == u';' || c == u')';
}

}  // namespace

UnicodeString TParams::ParseSQL(const UnicodeString& SQL, bool DoCreate) {
  UnicodeString out;
  out.reserve(SQL.size());
  const size_t n = SQL.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = SQL[i];
    if (IsQuote(c)) {
      // Quoted text is copied through its closing quote (or to the end).
      const size_t close = SQL.find(c, i + 1);
      // A doubled quote inside a literal needs no special case: in 'it''s' the run ends at the
      // second quote and the third opens a new one, so all is copied.
      const size_t end = close == UnicodeString::npos ? n : close + 1;
      out.append(SQL, i, end - i);
      i = end;
      continue;
    }
    if (c != u':') {
      out += c;
      ++i;
      continue;
    }
    // Must come before the name scan, because a colon does not end a name and the second one would
    // be taken as its first character.
    if (i + 1 < n && SQL[i + 1] == u':') {
      out += u':';
      i += 2;
      continue;
    }
    size_t start = i + 1, end;
    UnicodeString name;
    if (start < n && IsQuote(SQL[start])) {
      const size_t close = SQL.find(SQL[start], start + 1);
      end = close == UnicodeString::npos ? n : close + 1;
      name = SQL.substr(start + 1, (close == UnicodeString::npos ? n : close) - start - 1);
    } else {
      end = start;
      while (end < n && !EndsName(SQL[end])) ++end;
      name = SQL.substr(start, end - start);
    }
    // Only an unquoted name can be empty here, as with a colon before a blank or at the end of the
    // text.
    if (end == start) {
      out += u':';
      ++i;
      continue;
    }
    // A name used twice gets two entries, one for each question mark.
    if (DoCreate) CreateParam(ftUnknown, name, TParamType::ptInput);
    out += u'?';
    // The character that ended an unquoted name is not consumed: "(:id)" becomes "(?)".
    i = end;
  }
  return out;
}
