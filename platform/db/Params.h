// Parameter lists of the dataset framework: ordered entries with a name, a
// data type, a value (null when cleared) and the bound flag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/FieldTypes.h"
#include "value/Variant.h"

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
 public:
  TParam() = default;
  TParam(UnicodeString name, TFieldType type = ftUnknown) : FName(std::move(name)), FDataType(type) {}

  const UnicodeString& Name() const { return FName; }
  void SetName(const UnicodeString& v) { FName = v; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType v) { FDataType = v; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType v) { FParamType = v; }
  bool Bound() const { return FBound; }
  void SetBound(bool v) { FBound = v; }

  bool IsNull() const { return FValue.IsNull() || FValue.IsEmpty(); }
  // Empties the value (a null parameter); the data type stays.
  void Clear() { FValue = Variant::Null(); }
  const Variant& Value() const { return FValue; }
  // Sets the value; the data type follows it when it is still unknown.
  void SetValue(const Variant& v);

  // Typed setters set the data type too, as the framework's do, and mark the
  // parameter bound.
  void SetAsString(const UnicodeString& v);
  void SetAsWideString(const UnicodeString& v);
  void SetAsInteger(int32_t v);
  void SetAsSmallInt(int16_t v);
  void SetAsLargeInt(int64_t v);
  void SetAsFloat(double v);
  void SetAsCurrency(double v);
  void SetAsBoolean(bool v);
  void SetAsDate(TDateTime v);
  void SetAsTime(TDateTime v);
  void SetAsDateTime(TDateTime v);
  void SetAsSQLTimeStamp(const TSQLTimeStamp& v);
  void SetAsMemo(const UnicodeString& v);
  void SetAsBlob(std::vector<uint8_t> bytes);  // ftBlob

  UnicodeString AsString() const { return IsNull() ? UnicodeString() : FValue.AsString(); }
  int32_t AsInteger() const { return IsNull() ? 0 : FValue.AsInteger(); }
  int64_t AsLargeInt() const { return IsNull() ? 0 : FValue.AsInt64(); }
  double AsFloat() const { return IsNull() ? 0.0 : FValue.AsDouble(); }
  bool AsBoolean() const { return IsNull() ? false : FValue.AsBoolean(); }
  TDateTime AsDateTime() const { return IsNull() ? 0.0 : FValue.AsDateTime(); }
  TSQLTimeStamp AsSQLTimeStamp() const { return DateTimeToSQLTimeStamp(AsDateTime()); }
  // The value as a byte array: the bytes of a byte-array value, or the UTF-8
  // bytes of any other value.
  std::vector<uint8_t> AsBytes() const;

  // Copies name, data type, parameter type, value and bound flag.
  void Assign(const TParam& other);
  // Copies data type and value only.
  void AssignValue(const TParam& other);

 private:
  UnicodeString FName;
  TFieldType FDataType = ftUnknown;
  TParamType FParamType = TParamType::ptUnknown;
  Variant FValue = Variant::Null();
  bool FBound = false;
};

class TParams {
 public:
  TParams() = default;
  TParams(const TParams& other) { Assign(other); }
  TParams& operator=(const TParams& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Count() const { return static_cast<int>(FItems.size()); }
  TParam& Items(int index) { return *FItems.at(static_cast<size_t>(index)); }
  const TParam& Items(int index) const { return *FItems.at(static_cast<size_t>(index)); }
  TParam& operator[](int index) { return Items(index); }

  TParam& CreateParam(TFieldType type, const UnicodeString& name, TParamType paramType);
  TParam& AddParam(const UnicodeString& name, TFieldType type = ftUnknown) {
    return CreateParam(type, name, TParamType::ptUnknown);
  }
  void Clear() { FItems.clear(); }
  // The first entry of that name, ignoring case; null when there is none.
  TParam* FindParam(const UnicodeString& name);
  // As FindParam, but raises EDatabaseError "Parameter '%s' not found".
  TParam& ParamByName(const UnicodeString& name);
  // Replaces the list by a copy of other.
  void Assign(const TParams& other);
  // Copies the values of other's entries into the entries of the same names.
  void AssignValues(const TParams& other);

  // The SQL parameter marker parser. Answers the text with every marker
  // replaced by a question mark; with DoCreate, also adds one entry per
  // marker (input, type unknown), in the order of the markers.
  //
  // A marker is a colon followed by a name, outside quoted text. The name
  // runs to the next blank, carriage return, line feed, comma, semicolon or
  // closing parenthesis, or to the end; a name that begins with a quote
  // (", ' or `) runs to the matching quote, the quotes not being part of
  // it. Text between a pair of single, double or back quotes is copied as
  // it is. Two colons stand for one literal colon. A colon that is not
  // followed by a name is copied as it is.
  UnicodeString ParseSQL(const UnicodeString& SQL, bool DoCreate);

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};
