/*
 * Gives typed access to the columns of a dataset's current record. A getter fetches the raw value
 * through GetData, which reports null as false, and converts it; a setter converts its argument
 * and hands it to SetData, which checks the state, stores the value and notifies the dataset. Blob
 * fields go through streams of the dataset instead. TField refuses conversions by default, and the
 * subclasses override those that they support. NewFieldForType picks the class for a data type,
 * while TFields keeps the list that a field joins in SetDataSet and leaves in its destructor.
 */
#include "db/Fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/DBConsts.h"
#include "db/DatabaseError.h"
#include "db/FieldDefs.h"
#include "stream/Stream.h"
#include "text/CaseMap.h"
#include "text/CodePage.h"
#include "text/NumberFormat.h"
#include "value/DateTimeText.h"

namespace {

// The whole trimmed text must be a number: strtod stops at the first character it cannot use, so
// "12abc" leaves end at "a" and fails. On such a failure value already holds the part that was
// read, here 12, and callers must not use it.
bool TextToFloat(const UnicodeString& text, double& value) {
  const std::string a = StringToUtf8(Trim(text));
  if (a.empty()) return false;
  char* end = nullptr;
  value = std::strtod(a.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

// --- TField -----------------------------------------------------------------

TField::TField(TComponent* AOwner, TFieldType dataType) : TComponent(AOwner), FDataType(dataType) {}

// The dataset's list holds plain pointers, so a dying field must leave it or the list would keep a
// dangling one.
TField::~TField() {
  if (FDataSet != nullptr) FDataSet->Fields().Remove(this);
}

// Both datasets are checked, and the name is searched for in the new one, before anything changes.
// An error therefore leaves the field attached where it was. Passing nullptr only detaches.
void TField::SetDataSet(TDataSet* value) {
  if (value == FDataSet) return;
  if (FDataSet != nullptr) FDataSet->CheckInactive();
  if (value != nullptr) {
    value->CheckInactive();
    if (!FFieldName.empty() && value->FindField(FFieldName) != nullptr)
      DatabaseErrorFmt(SDuplicateFieldName, {FFieldName}, value);
  }
  if (FDataSet != nullptr) FDataSet->Fields().Remove(this);
  FDataSet = value;
  if (FDataSet != nullptr) FDataSet->Fields().Add(this);
}

// A change of case alone skips the search, which would find this very field and report it as its
// own duplicate.
void TField::SetFieldName(const UnicodeString& value) {
  if (FDataSet != nullptr && !SameFieldName(value, FFieldName) && FDataSet->FindField(value) != nullptr)
    DatabaseErrorFmt(SDuplicateFieldName, {value}, FDataSet);
  FFieldName = value;
}

void TField::SetSize(int value) {
  if (FDataSet != nullptr) FDataSet->CheckInactive();
  FSize = value;
}

void TField::SetFieldKind(TFieldKind value) {
  if (FDataSet != nullptr) FDataSet->CheckInactive();
  FFieldKind = value;
}

int TField::Index() const { return FDataSet != nullptr ? FDataSet->Fields().IndexOf(this) : -1; }

// False means null, and the two early exits leave the buffer unwritten, so callers preset it with
// the value they want for null. A field without a dataset raises instead of reading as null.
bool TField::GetData(void* buffer, bool nativeFormat) const {
  if (FDataSet == nullptr) DatabaseErrorFmt(u"Field '%s' has no dataset", {FFieldName});
  // Without a record (closed, or empty and not inserting) every value is null.
  if (FDataSet->State() == dsInactive || FDataSet->IsEmpty()) return false;
  return FDataSet->GetFieldData(const_cast<TField*>(this), buffer, nativeFormat);
}

void TField::SetData(const void* buffer, bool nativeFormat) {
  if (FDataSet == nullptr) DatabaseErrorFmt(u"Field '%s' has no dataset", {FFieldName});
  // In dsSetKey the write is let through even for a read-only field; the flag blocks it in the
  // other states.
  if (FReadOnly && FDataSet->State() != dsSetKey) DatabaseErrorFmt(SFieldReadOnly, {FFieldName}, FDataSet);
  const TDataSetState state = FDataSet->State();
  if (state != dsEdit && state != dsInsert && state != dsSetKey) DatabaseError(SNotEditing, FDataSet);
  FDataSet->SetFieldData(this, buffer, nativeFormat);
  // Sent after the value is stored, so whoever handles the event and reads the field sees the new
  // value. The field travels as an integer and has to be cast back.
  FDataSet->DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(this));
}

// For setters whose text has no meaning when blank: "" and "  " both store null, and the result
// true tells the setter to stop there.
bool TField::ClearIfBlank(const UnicodeString& text) {
  if (!Trim(text).empty()) return false;
  Clear();
  return true;
}

void TField::AccessError(const char16_t* typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {FFieldName, typeName});
}

void TField::ConvertError(const char16_t* pattern, const UnicodeString& text) const {
  throw EConvertError(FillPlaceholders(pattern, {text}));
}

// These defaults have no return statement because AccessError always raises. A subclass that
// forgets an override thus fails with a message naming the field and the type, not with a made-up
// value.
UnicodeString TField::AsString() const { AccessError(u"String"); }
int32_t TField::AsInteger() const { AccessError(u"Integer"); }
int64_t TField::AsLargeInt() const { AccessError(u"LargeInt"); }
double TField::AsFloat() const { AccessError(u"Float"); }
bool TField::AsBoolean() const { AccessError(u"Boolean"); }
TDateTime TField::AsDateTime() const { AccessError(u"DateTime"); }
Variant TField::AsVariant() const { AccessError(u"Variant"); }
void TField::SetAsString(const UnicodeString&) { AccessError(u"String"); }
void TField::SetAsInteger(int32_t) { AccessError(u"Integer"); }
void TField::SetAsLargeInt(int64_t) { AccessError(u"LargeInt"); }
void TField::SetAsFloat(double) { AccessError(u"Float"); }
void TField::SetAsBoolean(bool) { AccessError(u"Boolean"); }
void TField::SetAsDateTime(TDateTime) { AccessError(u"DateTime"); }

// Picks the typed setter by the variant's own type, and the virtual call then converts to the type
// of the column. Integers of all widths share SetAsLargeInt, so an integer field checks their
// range in one place.
void TField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) {
    Clear();
    return;
  }
  switch (value.VType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64:
      SetAsLargeInt(value.AsInt64());
      break;
    case varSingle: case varDouble: case varCurrency:
      SetAsFloat(value.AsDouble());
      break;
    case varDate:
      SetAsDateTime(value.AsDateTime());
      break;
    case varBoolean:
      SetAsBoolean(value.AsBoolean());
      break;
    // Types not listed above, strings among them, go in as text and must parse as the field
    // demands.
    default:
      SetAsString(value.AsString());
      break;
  }
}

// --- TStringField -------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) { SetSize(20); }

// Size() counts bytes here, and one more holds the closing zero: size 20 takes a buffer of 21. The
// buffer is a member, so repeated reads reuse its memory.
UnicodeString TStringField::AsString() const {
  FBuffer.resize(static_cast<size_t>(Size()) + 1);
  if (!GetData(FBuffer.data())) return UnicodeString();
  // strnlen stops at the buffer's end even when no zero byte is found.
  return AnsiDecode(std::string_view(FBuffer.data(), strnlen(FBuffer.data(), FBuffer.size())));
}

// Reads 64 bits first, so that "3000000000" raises a conversion error instead of wrapping to a
// negative number.
int32_t TStringField::AsInteger() const {
  const int64_t v = AsLargeInt();
  if (v < INT32_MIN || v > INT32_MAX) ConvertError(SInvalidIntegerValue, AsString());
  return static_cast<int32_t>(v);
}

int64_t TStringField::AsLargeInt() const {
  const UnicodeString text = AsString();
  // A null value arrives here as empty text, so null and blank both read as 0; callers who must
  // tell them apart ask IsNull.
  if (Trim(text).empty()) return 0;
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) ConvertError(SInvalidIntegerValue, text);
  return v;
}

double TStringField::AsFloat() const {
  const UnicodeString text = AsString();
  if (Trim(text).empty()) return 0;
  double v = 0;
  if (!TextToFloat(text, v)) ConvertError(SInvalidFloatValue, text);
  return v;
}

bool TStringField::AsBoolean() const {
  const UnicodeString text = Trim(AsString());
  if (text.empty()) return false;
  // Only the first character counts, in either case: "yes", "True" and "1" are true, "no" and "0"
  // false. Anything else raises, which is why no return follows the switch.
  switch (CharUpperUnit(text[0])) {
    case u'T': case u'Y': case u'1': return true;
    case u'F': case u'N': case u'0': return false;
    default: ConvertError(SInvalidBoolValue, text);
  }
}

TDateTime TStringField::AsDateTime() const {
  const UnicodeString text = AsString();
  if (Trim(text).empty()) return 0;
  TDateTime v = 0;
  if (!TryIsoTextToDateTime(text, v)) ConvertError(SInvalidDateTimeValue, text);
  return v;
}

// Asks IsNull first because AsString gives empty text for null as well as for an empty string.
Variant TStringField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsString()); }

void TStringField::SetAsString(const UnicodeString& value) {
  RawByteString bytes = AnsiEncode(value);
  // The limit applies to the encoded bytes, not to the characters: with size 20, a text of 25
  // bytes keeps its first 20. The zero is added after the cut, so the buffer has at most Size() +
  // 1 bytes, the length that AsString reads. Blank text is stored as text here and not turned into
  // null.
  if (static_cast<int>(bytes.size()) > Size()) bytes.resize(static_cast<size_t>(Size()));
  bytes.push_back('\0');
  SetData(bytes.data());
}

void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value, DefaultFormatSettings())); }

// Uses the ISO form because AsDateTime parses that form back.
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToIsoText(value)); }

// --- TWideStringField ----------------------------------------------------------

TWideStringField::TWideStringField(TComponent* AOwner, TFieldType dataType) : TStringField(AOwner, dataType) {}

// Here Size() counts UTF-16 units, not bytes. The extra unit makes room for the closing zero that
// length() looks for.
UnicodeString TWideStringField::AsString() const {
  FBuffer.resize(static_cast<size_t>(Size()) + 1);
  if (!GetData(FBuffer.data())) return UnicodeString();
  return UnicodeString(FBuffer.data(), std::char_traits<char16_t>::length(FBuffer.data()));
}

void TWideStringField::SetAsString(const UnicodeString& value) {
  // Cuts to Size() units, so size 20 keeps the first 20 of a longer text; c_str() then supplies
  // the closing zero.
  UnicodeString text = value.substr(0, static_cast<size_t>(Size()));
  SetData(text.c_str());
}

// --- TIntegerField ---------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* AOwner, TFieldType dataType) : TNumericField(AOwner, dataType) {}

// These widths must agree with the union member that Read picks for the same type. The default
// covers ftInteger, ftAutoInc and ftLongWord.
int TIntegerField::DataSize() const {
  switch (DataType()) {
    case ftShortint: case ftByte: return 1;
    case ftSmallint: case ftWord: return 2;
    case ftLargeint: return 8;
    default: return 4;
  }
}

// Leaves value untouched for null. The dataset fills only the width of the column, and the member
// chosen by type decides how it is widened: the byte 0xFF reads as -1 for ftShortint but as 255
// for ftByte.
bool TIntegerField::Read(int64_t& value) const {
  union {
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
  } buffer{};
  if (!GetData(&buffer)) return false;
  switch (DataType()) {
    case ftShortint: value = buffer.i8; break;
    case ftByte: value = buffer.u8; break;
    case ftSmallint: value = buffer.i16; break;
    case ftWord: value = buffer.u16; break;
    case ftLongWord: value = buffer.u32; break;
    case ftLargeint: value = buffer.i64; break;
    default: value = buffer.i32; break;
  }
  return true;
}

UnicodeString TIntegerField::AsString() const {
  int64_t v = 0;
  return Read(v) ? IntToStr(v) : UnicodeString();
}

Variant TIntegerField::AsVariant() const {
  int64_t v = 0;
  if (!Read(v)) return Variant::Null();
  // The variant keeps the width and sign of the column. The casts lose nothing, since Read filled
  // v from a value of that same type.
  switch (DataType()) {
    case ftLargeint: return Variant(v);
    case ftLongWord: return Variant(static_cast<uint32_t>(v));
    case ftSmallint: return Variant(static_cast<int16_t>(v));
    case ftShortint: return Variant::FromShortInt(static_cast<int8_t>(v));
    case ftByte: return Variant::FromByte(static_cast<uint8_t>(v));
    case ftWord: return Variant::FromWord(static_cast<uint16_t>(v));
    default: return Variant(static_cast<int32_t>(v));
  }
}

void TIntegerField::SetAsString(const UnicodeString& value) {
  if (ClearIfBlank(value)) return;
  int64_t v = 0;
  if (!TryStrToInt64(value, v)) ConvertError(SInvalidIntegerValue, value);
  // The parser accepts any 64-bit number; the narrower range of the column is enforced in
  // SetAsLargeInt.
  SetAsLargeInt(v);
}

void TIntegerField::SetAsLargeInt(int64_t value) {
  // The preset range serves ftInteger and ftAutoInc, which fall to the default branch. The check
  // has to come before the store, which keeps only the low bytes: 70000 in an ftWord column would
  // otherwise become 4464.
  int64_t low = INT32_MIN, high = INT32_MAX;
  switch (DataType()) {
    case ftShortint: low = INT8_MIN; high = INT8_MAX; break;
    case ftByte: low = 0; high = UINT8_MAX; break;
    case ftSmallint: low = INT16_MIN; high = INT16_MAX; break;
    case ftWord: low = 0; high = UINT16_MAX; break;
    case ftLongWord: low = 0; high = UINT32_MAX; break;
    case ftLargeint: low = INT64_MIN; high = INT64_MAX; break;
    default: break;
  }
  if (value < low || value > high)
    DatabaseErrorFmt(u"%s is not a valid value for field '%s'. The allowed range is %s to %s",
                     {IntToStr(value), FieldName(), IntToStr(low), IntToStr(high)}, DataSet());
  // Little-endian: the low bytes of the 64-bit value are the narrow value.
  SetData(&value);
}

// Rounds to the nearest whole number with halves away from zero, so 2.5 becomes 3 and -2.5 becomes
// -3. The range check follows on the rounded value.
void TIntegerField::SetAsFloat(double value) { SetAsLargeInt(static_cast<int64_t>(std::llround(value))); }

// --- TFloatField --------------------------------------------------------------------

TFloatField::TFloatField(TComponent* AOwner, TFieldType dataType) : TNumericField(AOwner, dataType) {}

double TFloatField::AsFloat() const {
  // An ftSingle column holds four bytes, so it needs a float as its buffer; the other types of
  // this class, ftCurrency included, are read as an eight-byte double. Null gives 0.
  if (DataType() == ftSingle) {
    float f = 0;
    return GetData(&f) ? f : 0.0;
  }
  double d = 0;
  return GetData(&d) ? d : 0.0;
}

int64_t TFloatField::AsLargeInt() const { return static_cast<int64_t>(std::llround(AsFloat())); }

UnicodeString TFloatField::AsString() const {
  // IsNull has to be asked separately, because AsFloat gives 0 for null and the text would be "0"
  // instead of empty.
  return IsNull() ? UnicodeString() : FloatToStr(AsFloat(), DefaultFormatSettings());
}

Variant TFloatField::AsVariant() const {
  if (IsNull()) return Variant::Null();
  // The currency variant takes a whole number of ten-thousandths: 12.5 becomes 125000. Rounding
  // removes the small error that the binary double may carry.
  if (DataType() == ftCurrency) return Variant::FromCurrency(std::llround(AsFloat() * 10000.0));
  return Variant(AsFloat());
}

void TFloatField::SetAsString(const UnicodeString& value) {
  if (ClearIfBlank(value)) return;
  double v = 0;
  if (!TextToFloat(value, v)) ConvertError(SInvalidFloatValue, value);
  SetAsFloat(v);
}

void TFloatField::SetAsFloat(double value) {
  if (DataType() == ftSingle) {
    // Narrowed into a float of its own first: the dataset takes four bytes, and the first four of
    // a double are not a float.
    const float f = static_cast<float>(value);
    SetData(&f);
  } else {
    SetData(&value);
  }
}

// --- TBooleanField ------------------------------------------------------------------

bool TBooleanField::AsBoolean() const {
  // The stored value is 16 bits wide and any nonzero pattern is true. Null reads as false, so
  // AsString and AsVariant fetch the value themselves to keep null apart.
  uint16_t v = 0;
  return GetData(&v) && v != 0;
}

UnicodeString TBooleanField::AsString() const {
  uint16_t v = 0;
  if (!GetData(&v)) return UnicodeString();
  return v != 0 ? u"True" : u"False";
}

Variant TBooleanField::AsVariant() const {
  uint16_t v = 0;
  if (!GetData(&v)) return Variant::Null();
  return Variant(v != 0);
}

void TBooleanField::SetAsBoolean(bool value) {
  // True is stored with all 16 bits set. Code that reads the raw value should test for nonzero,
  // not compare with 1.
  const uint16_t v = value ? 0xFFFF : 0;
  SetData(&v);
}

void TBooleanField::SetAsString(const UnicodeString& value) {
  const UnicodeString text = Trim(value);
  if (text.empty()) {
    Clear();
    return;
  }
  // Accepts the same first letters as TStringField::AsBoolean, so "True" and "False" from AsString
  // can be written back. Blank text has already been stored as null.
  switch (CharUpperUnit(text[0])) {
    case u'T': case u'Y': case u'1': SetAsBoolean(true); break;
    case u'F': case u'N': case u'0': SetAsBoolean(false); break;
    default: ConvertError(SInvalidBoolValue, text);
  }
}

// --- TFMTBCDField -----------------------------------------------------------------

TFMTBCDField::TFMTBCDField(TComponent* AOwner, TFieldType dataType) : TNumericField(AOwner, dataType) {
  // Size means decimals in this class, not a length: it goes with FPrecision into the decimal
  // conversions of the setters. Four is the preset until SetSize is called, as MakeField does with
  // the definition's size.
  SetSize(4);
}

UnicodeString TFMTBCDField::AsString() const {
  TBcd v;
  return GetBcd(v) ? BcdToStr(v) : UnicodeString();
}

double TFMTBCDField::AsFloat() const {
  TBcd v;
  return GetBcd(v) ? BcdToDouble(v) : 0.0;
}

int64_t TFMTBCDField::AsLargeInt() const {
  TBcd v;
  if (!GetBcd(v)) return 0;
  int64_t result = 0;
  // A number that has no 64-bit form raises with its decimal text; null was answered with 0
  // before.
  if (!BcdToInt64(v, result)) ConvertError(SInvalidIntegerValue, BcdToStr(v));
  return result;
}

Variant TFMTBCDField::AsVariant() const {
  TBcd v;
  if (!GetBcd(v)) return Variant::Null();
  int64_t whole = 0;
  // A number without decimals that fits 64 bits keeps every digit as an integer. The rest become a
  // double, which can round long values.
  if (v.Scale == 0 && BcdToInt64(v, whole)) return Variant(whole);
  return Variant(BcdToDouble(v));
}

void TFMTBCDField::SetAsString(const UnicodeString& value) {
  if (ClearIfBlank(value)) return;
  // Goes from text straight to decimal. A detour through double would bring in binary rounding,
  // since 0.1 has no exact double.
  const TBcd v = StrToBcd(value, FPrecision, Size());
  SetData(&v);
}

void TFMTBCDField::SetAsFloat(double value) {
  const TBcd v = DoubleToBcd(value, FPrecision, Size());
  SetData(&v);
}

// --- TDateTimeField -------------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) {}

TDateTime TDateTimeField::AsDateTime() const {
  // The plain format: the date-time number, whatever the kind.
  double value = 0;
  return GetData(&value, false) ? value : 0.0;
}

// Null must be tested first: AsDateTime gives 0 for it, and 0 is also a valid date-time that would
// print as a date. The type then decides whether the date, the time or both are shown.
UnicodeString TDateTimeField::AsString() const {
  if (IsNull()) return UnicodeString();
  const TDateTime v = AsDateTime();
  switch (DataType()) {
    case ftDate: return DateToIsoText(v);
    case ftTime: return TimeToIsoText(v);
    default: return DateTimeToIsoText(v);
  }
}

Variant TDateTimeField::AsVariant() const { return IsNull() ? Variant::Null() : Variant::FromDate(AsDateTime()); }

void TDateTimeField::SetAsString(const UnicodeString& value) {
  if (ClearIfBlank(value)) return;
  TDateTime v = 0;
  // One parser serves date, time and date-time columns. Text it refuses raises before anything is
  // stored.
  if (!TryIsoTextToDateTime(value, v)) ConvertError(SInvalidDateTimeValue, value);
  SetAsDateTime(v);
}

// Passes false for the native format, as AsDateTime does. The two must agree, or one side would
// take a date-time number for the column's own layout.
void TDateTimeField::SetAsDateTime(TDateTime value) { SetData(&value, false); }

// --- TSQLTimeStampField -----------------------------------------------------------------

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) {}

// Unlike TDateTimeField, this class exchanges the column's own timestamp structure with the
// dataset and converts it here. Null gives 0 without a conversion.
TDateTime TSQLTimeStampField::AsDateTime() const {
  TSQLTimeStamp ts{};
  return GetData(&ts) ? SQLTimeStampToDateTime(ts) : 0.0;
}

UnicodeString TSQLTimeStampField::AsString() const {
  if (IsNull()) return UnicodeString();
  return DateTimeToIsoText(AsDateTime());
}

Variant TSQLTimeStampField::AsVariant() const { return IsNull() ? Variant::Null() : Variant::FromDate(AsDateTime()); }

void TSQLTimeStampField::SetAsString(const UnicodeString& value) {
  if (ClearIfBlank(value)) return;
  TDateTime v = 0;
  if (!TryIsoTextToDateTime(value, v)) ConvertError(SInvalidDateTimeValue, value);
  SetAsDateTime(v);
}

void TSQLTimeStampField::SetAsDateTime(TDateTime value) {
  // The setter must store the structure that AsDateTime reads, not the plain number. SetAsString
  // passes through here too, so text is converted in two steps.
  const TSQLTimeStamp ts = DateTimeToSQLTimeStamp(value);
  SetData(&ts);
}

// --- TBlobField -------------------------------------------------------------------------

TBlobField::TBlobField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) {}

// The caller owns the stream. When the dataset returns none, an empty memory stream stands in, so
// the readers need no null test and see a blob of size 0.
std::unique_ptr<TStream> TBlobField::ReadStream() const {
  if (DataSet() == nullptr) DatabaseErrorFmt(u"Field '%s' has no dataset", {FieldName()});
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  if (stream == nullptr) stream = std::make_unique<TMemoryStream>();
  return stream;
}

std::vector<uint8_t> TBlobField::AsBytes() const {
  std::unique_ptr<TStream> stream = ReadStream();
  std::vector<uint8_t> bytes(static_cast<size_t>(stream->Size()));
  // The size covers the whole stream, so reading has to start at its beginning. For an empty blob
  // the read is skipped, as data() may then be null.
  stream->SetPosition(0);
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

namespace {

// Hands the whole content to decode: straight from the block of a
// memory-backed stream, else through a copy.
template <typename Decode>
UnicodeString DecodeContent(TStream& stream, Decode decode) {
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(&stream))
    return decode(static_cast<const char*>(memory->Memory()), static_cast<size_t>(memory->Size()));
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return decode(bytes.data(), bytes.size());
}

}  // namespace

UnicodeString TBlobField::AsString() const {
  UnicodeString text;
  // The dataset is asked first for ready text, which saves the stream and the decoding; when it
  // answers false, the bytes are decoded from ANSI. Without a dataset the call falls through to
  // ReadStream, which raises.
  if (DataSet() != nullptr && DataSet()->GetBlobText(const_cast<TBlobField*>(this), text)) return text;
  std::unique_ptr<TStream> stream = ReadStream();
  return DecodeContent(*stream, [](const char* p, size_t n) { return AnsiDecode(std::string_view(p, n)); });
}

// Null and an empty blob differ here: the first gives a null variant, the second a byte array of
// length 0.
Variant TBlobField::AsVariant() const { return IsNull() ? Variant::Null() : Variant::FromBytes(AsBytes()); }

void TBlobField::SaveToStream(TStream& stream) const {
  std::unique_ptr<TStream> content = ReadStream();
  stream.CopyFrom(*content, 0);
}

void TBlobField::SaveToFile(const UnicodeString& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// The write path for bytes and text alike. Empty data still opens a write stream and writes 0
// bytes; it is not turned into a call of Clear. The stream is released on return, also when the
// write raises.
void TBlobField::WriteBytes(const void* data, size_t size) {
  if (DataSet() == nullptr) DatabaseErrorFmt(u"Field '%s' has no dataset", {FieldName()});
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmWrite);
  stream->WriteBuffer(data, static_cast<int64_t>(size));
}

void TBlobField::SetAsString(const UnicodeString& value) {
  const RawByteString bytes = AnsiEncode(value);
  WriteBytes(bytes.data(), bytes.size());
}

void TBlobField::SetAsBytes(const std::vector<uint8_t>& value) { WriteBytes(value.data(), value.size()); }

void TBlobField::SetAsVariant(const Variant& value) {
  // A byte array is stored as it is. The general dispatch would take it for text, since its type
  // is not among the listed ones.
  if (value.VType() == (varArray | varByte)) SetAsBytes(value.Bytes());
  else TField::SetAsVariant(value);
}

// Takes the whole source from its beginning, wherever its position was, and leaves the position at
// the end. The content is held in memory in full before the blob is written.
void TBlobField::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  SetAsBytes(bytes);
}

// A memo hands out text where TBlobField would give a byte array.
Variant TMemoField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsString()); }

UnicodeString TWideMemoField::AsString() const {
  std::unique_ptr<TStream> stream = ReadStream();
  return DecodeContent(*stream, [](const char* p, size_t n) {
    // Two bytes make one UTF-16 unit, and an odd last byte is dropped: 7 bytes give 3 units. The
    // bytes are copied with memcpy because the block need not be aligned for char16_t.
    UnicodeString text(n / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), p, text.size() * 2);
    return text;
  });
}

// The length is in bytes, hence the factor 2. No closing zero is written, as the reader takes the
// length from the stream.
void TWideMemoField::SetAsString(const UnicodeString& value) { WriteBytes(value.data(), value.size() * 2); }

// --- TVariantField -----------------------------------------------------------------------

Variant TVariantField::AsVariant() const {
  // The buffer handed to the dataset is a Variant object, not raw bytes, so the dataset must
  // assign a variant through the pointer for this type. SetAsVariant passes its value in the same
  // way.
  Variant value;
  return GetData(&value) ? value : Variant::Null();
}

void TVariantField::SetAsVariant(const Variant& value) {
  // Both a null and an empty variant clear the field, so neither reaches the dataset as a value.
  if (value.IsNull() || value.IsEmpty()) Clear();
  else SetData(&value);
}

// --- classes by data type --------------------------------------------------------------

TField* NewFieldForType(TFieldType dataType, TComponent* owner) {
  // Classes that serve several types receive dataType, because their methods branch on it.
  // TFieldDef::MakeField turns a null result into an error, so a new field type needs a case here
  // before a dataset can use it.
  switch (dataType) {
    case ftString: case ftFixedChar: case ftGuid: return new TStringField(owner, dataType);
    case ftWideString: case ftFixedWideChar: case ftOraInterval: return new TWideStringField(owner, dataType);
    case ftSmallint: return new TSmallintField(owner);
    case ftShortint: return new TShortintField(owner);
    case ftByte: return new TByteField(owner);
    case ftWord: return new TWordField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftLongWord: return new TLongWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftFloat: case ftSingle: case ftExtended: return new TFloatField(owner, dataType);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftFMTBcd: return new TFMTBCDField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftTimeStamp: case ftOraTimeStamp: return new TSQLTimeStampField(owner, dataType);
    case ftBlob: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle:
    case ftOraBlob: case ftOraClob: case ftADT: case ftArray: case ftReference: case ftDataSet: case ftCursor:
    case ftInterface: case ftIDispatch:
      return new TBlobField(owner, dataType);
    case ftGraphic: return new TGraphicField(owner);
    case ftMemo: case ftFmtMemo: return new TMemoField(owner, dataType);
    case ftWideMemo: return new TWideMemoField(owner);
    case ftVariant: return new TVariantField(owner);
    // Reached by ftUnknown, ftConnection, ftParams, ftStream, ftTimeStampOffset and ftObject.
    default: return nullptr;
  }
}

// --- TFields ---------------------------------------------------------------------------

TField* TFields::FindField(const UnicodeString& name) const {
  for (TField* field : FList)
    if (SameFieldName(field->FieldName(), name)) return field;
  return nullptr;
}

// For callers that need the column to exist: it never returns null, while FindField leaves that
// test to them.
TField* TFields::FieldByName(const UnicodeString& name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {name}, FDataSet);
  return field;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  for (TField* field : FList)
    if (field->FieldNo() == fieldNo) return field;
  return nullptr;
}

// Compares addresses only and never looks into the field. Remove relies on this, since it runs
// from the field's destructor.
int TFields::IndexOf(const TField* field) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i] == field) return static_cast<int>(i);
  return -1;
}

// Adding a field twice keeps one entry, so a single Remove is enough. The list does not own its
// fields.
void TFields::Add(TField* field) {
  if (IndexOf(field) < 0) FList.push_back(field);
}

void TFields::Remove(TField* field) {
  const int i = IndexOf(field);
  // An absent field is ignored, and the field itself is not deleted. The fields behind it move
  // down, which changes their Index().
  if (i >= 0) FList.erase(FList.begin() + i);
}
