// A tagged value with the kinds of the OLE variant codes (plus the platform's
// own 8-bit and UTF-16 string kinds), and the conversions between them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/UnicodeText.h"
#include "value/DateTime.h"

enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varBoolean = 0x000B,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,   // 8-bit string
  varUString = 0x0102,  // UTF-16 string
  varArray = 0x2000,    // flag: an array of the base kind
  varByRef = 0x4000,    // flag: a reference
};

class Variant {
 public:
  Variant() = default;  // empty
  static Variant Null();
  Variant(bool v);
  Variant(int16_t v);
  Variant(int32_t v);
  Variant(int64_t v);
  Variant(uint32_t v);
  Variant(uint64_t v);
  Variant(float v);
  Variant(double v);
  Variant(const char16_t* v);
  Variant(UnicodeString v);
  static Variant FromAnsiString(RawByteString bytes);  // varString
  static Variant FromOleStr(UnicodeString v);          // varOleStr
  static Variant FromDate(TDateTime v);
  static Variant FromCurrency(int64_t scaledBy10000);
  static Variant FromShortInt(int8_t v);
  static Variant FromByte(uint8_t v);
  static Variant FromWord(uint16_t v);
  // A variant array of bytes (varArray | varByte), as blobs travel.
  static Variant FromBytes(std::vector<uint8_t> bytes);
  // An array of variants (varArray | varVariant-like); only its kind matters
  // to the library, which binds arrays as NULL.
  static Variant ArrayOf(std::vector<Variant> items);

  uint16_t VType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsArray() const { return (FType & varArray) != 0; }

  // Conversions; each raises EVariantError when the value cannot be converted.
  UnicodeString AsString() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // Raw access for the kinds that need it.
  int64_t RawInt64() const { return FInt; }
  uint64_t RawUInt64() const { return static_cast<uint64_t>(FInt); }
  int64_t CurrencyScaled() const { return FInt; }
  const RawByteString& AnsiBytes() const { return FAnsi; }
  const std::vector<uint8_t>& Bytes() const;  // the bytes of a byte array

  bool operator==(const Variant& other) const;

 private:
  uint16_t FType = varEmpty;
  int64_t FInt = 0;  // integers, booleans, currency (scaled by 10000)
  double FDouble = 0;  // single, double, date
  UnicodeString FText;
  RawByteString FAnsi;
  std::shared_ptr<std::vector<uint8_t>> FBytes;
  std::shared_ptr<std::vector<Variant>> FItems;
};

// The name of a variant kind, as conversion errors show it.
UnicodeString VarTypeName(uint16_t vtype);
