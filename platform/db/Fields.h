// Fields of the dataset framework: one object per column of a dataset that
// reads (and, on a dataset that can change, writes) the active record's
// value through the dataset, typed by its class. Values travel through a
// buffer in the framework's format for the data type:
//
//   ftString, ftFixedChar        Size 8-bit characters and a zero byte
//   ftWideString, ftFixedWideChar Size UTF-16 units and a zero unit
//   ftSmallint / ftWord          16-bit signed / unsigned
//   ftShortint / ftByte          8-bit signed / unsigned
//   ftInteger, ftAutoInc / ftLongWord  32-bit signed / unsigned
//   ftLargeint                   64-bit signed
//   ftBoolean                    16 bits, all set for true
//   ftFloat, ftCurrency, ftExtended    double; ftSingle float
//   ftBCD, ftFMTBcd              TBcd
//   ftDate / ftTime              native: days since 0001-01-01 plus one /
//                                milliseconds of the day, 32 bits;
//                                otherwise the date-time number
//   ftDateTime                   native: milliseconds in the time-stamp
//                                form, as a double; otherwise the number
//   ftTimeStamp, ftOraTimeStamp  TSQLTimeStamp
//   ftVariant                    a Variant object
//   blobs and memos              nothing: the content is read as a stream
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "component/Component.h"
#include "db/DataSet.h"
#include "db/FieldTypes.h"
#include "value/Bcd.h"
#include "value/DateTime.h"
#include "value/Variant.h"

class TStream;

class TField : public TComponent {
 public:
  explicit TField(TComponent* AOwner = nullptr, TFieldType dataType = ftUnknown);
  // Leaves its dataset's field list.
  ~TField() override;

  TDataSet* DataSet() const { return FDataSet; }
  // Moves the field into another dataset's field list (the datasets must
  // be closed).
  void SetDataSet(TDataSet* value);
  const UnicodeString& FieldName() const { return FFieldName; }
  void SetFieldName(const UnicodeString& value);
  // The 1-based number of the field's column; below 1 for fields that
  // have no column (calculated, lookup).
  int FieldNo() const { return FFieldNo; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int value);
  virtual int Precision() const { return 0; }
  virtual void SetPrecision(int) {}
  bool Required() const { return FRequired; }
  void SetRequired(bool value) { FRequired = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind value);
  // Where the value comes from, such as main.FILES.DESTDIR.
  const UnicodeString& Origin() const { return FOrigin; }
  void SetOrigin(UnicodeString value) { FOrigin = std::move(value); }
  const UnicodeString& ImportedConstraint() const { return FImportedConstraint; }
  void SetImportedConstraint(const UnicodeString& value) { FImportedConstraint = value; }
  // The position in the dataset's field list; -1 without a dataset.
  int Index() const;
  bool IsNull() const { return !GetData(nullptr); }
  virtual bool IsBlob() const { return false; }
  // The bytes a value takes in the buffer (0 for blobs).
  virtual int DataSize() const { return 0; }

  // Reads the value in the buffer format (nothing when buffer is null);
  // answers whether the value is not null.
  bool GetData(void* buffer, bool nativeFormat = true) const;
  // Writes a value in the buffer format; a null buffer clears it.
  void SetData(const void* buffer, bool nativeFormat = true);

  // Typed reads. A null value reads as empty text, zero, false or the zero
  // date; a kind the field cannot give raises "Cannot access field '%s' as
  // type %s"; a text that does not convert raises EConvertError.
  virtual UnicodeString AsString() const;
  virtual UnicodeString AsWideString() const { return AsString(); }
  virtual int32_t AsInteger() const;
  virtual int64_t AsLargeInt() const;
  virtual double AsFloat() const;
  virtual bool AsBoolean() const;
  virtual TDateTime AsDateTime() const;
  // Null for a null value.
  virtual Variant AsVariant() const;

  // Typed writes (the dataset must be editing).
  virtual void SetAsString(const UnicodeString& value);
  virtual void SetAsWideString(const UnicodeString& value) { SetAsString(value); }
  virtual void SetAsInteger(int32_t value);
  virtual void SetAsLargeInt(int64_t value);
  virtual void SetAsFloat(double value);
  virtual void SetAsBoolean(bool value);
  virtual void SetAsDateTime(TDateTime value);
  // A null or empty variant clears the value.
  virtual void SetAsVariant(const Variant& value);
  void Clear() { SetData(nullptr); }

 protected:
  [[noreturn]] void AccessError(const char16_t* typeName) const;
  [[noreturn]] void ConvertError(const char16_t* pattern, const UnicodeString& text) const;
  // A blank text clears the value (true); anything else is left to the
  // caller (false).
  bool ClearIfBlank(const UnicodeString& text);
  void SetDataType(TFieldType value) { FDataType = value; }

 private:
  friend class TDataSet;
  friend class TFieldDef;  // attaches a new field to a list that cannot hold its name
  TDataSet* FDataSet = nullptr;
  UnicodeString FFieldName;
  int FFieldNo = 0;
  TFieldType FDataType;
  int FSize = 0;
  bool FRequired = false;
  bool FReadOnly = false;
  TFieldKind FFieldKind = fkData;
  UnicodeString FOrigin;
  UnicodeString FImportedConstraint;
};

// ftString, ftFixedChar, ftGuid: text of the single-byte code page, at most
// Size characters.
class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner = nullptr, TFieldType dataType = ftString);
  int DataSize() const override { return Size() + 1; }
  UnicodeString AsString() const override;
  int32_t AsInteger() const override;
  int64_t AsLargeInt() const override;
  double AsFloat() const override;
  bool AsBoolean() const override;
  TDateTime AsDateTime() const override;
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsInteger(int32_t value) override { SetAsString(IntToStr(value)); }
  void SetAsLargeInt(int64_t value) override { SetAsString(IntToStr(value)); }
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override { SetAsString(value ? u"True" : u"False"); }
  void SetAsDateTime(TDateTime value) override;

 private:
  mutable std::vector<char> FBuffer;
};

// ftWideString, ftFixedWideChar, ftOraInterval: UTF-16 text, at most Size
// units.
class TWideStringField : public TStringField {
 public:
  explicit TWideStringField(TComponent* AOwner = nullptr, TFieldType dataType = ftWideString);
  int DataSize() const override { return (Size() + 1) * 2; }
  UnicodeString AsString() const override;
  void SetAsString(const UnicodeString& value) override;

 private:
  mutable std::vector<char16_t> FBuffer;
};

class TNumericField : public TField {
 public:
  using TField::TField;
};

// The integer kinds: ftSmallint, ftShortint, ftByte, ftWord, ftInteger,
// ftLongWord, ftAutoInc, ftLargeint; the data type fixes the width.
class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* AOwner = nullptr, TFieldType dataType = ftInteger);
  int DataSize() const override;
  UnicodeString AsString() const override;
  int32_t AsInteger() const override { return static_cast<int32_t>(Value()); }
  int64_t AsLargeInt() const override { return Value(); }
  double AsFloat() const override { return static_cast<double>(Value()); }
  bool AsBoolean() const override { return Value() != 0; }
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsInteger(int32_t value) override { SetAsLargeInt(value); }
  void SetAsLargeInt(int64_t value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override { SetAsLargeInt(value ? 1 : 0); }

 private:
  // The value, and whether it is not null.
  bool Read(int64_t& value) const;
  int64_t Value() const {
    int64_t v = 0;
    return Read(v) ? v : 0;
  }
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftSmallint) {}
};
class TShortintField : public TIntegerField {
 public:
  explicit TShortintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftShortint) {}
};
class TByteField : public TIntegerField {
 public:
  explicit TByteField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftByte) {}
};
class TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftWord) {}
};
class TLongWordField : public TIntegerField {
 public:
  explicit TLongWordField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftLongWord) {}
};
class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftAutoInc) {}
};
class TLargeintField : public TIntegerField {
 public:
  explicit TLargeintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftLargeint) {}
};

// ftFloat, ftCurrency, ftExtended (a double) and ftSingle (a float).
class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* AOwner = nullptr, TFieldType dataType = ftFloat);
  int DataSize() const override { return DataType() == ftSingle ? 4 : 8; }
  int Precision() const override { return FPrecision; }
  // Between 2 and 15 digits; anything else means 15.
  void SetPrecision(int value) override { FPrecision = value < 2 || value > 15 ? 15 : value; }
  UnicodeString AsString() const override;
  int32_t AsInteger() const override { return static_cast<int32_t>(AsLargeInt()); }
  int64_t AsLargeInt() const override;
  double AsFloat() const override;
  bool AsBoolean() const override { return AsFloat() != 0; }
  TDateTime AsDateTime() const override { return AsFloat(); }
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsInteger(int32_t value) override { SetAsFloat(value); }
  void SetAsLargeInt(int64_t value) override { SetAsFloat(static_cast<double>(value)); }
  void SetAsFloat(double value) override;

 private:
  int FPrecision = 15;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner = nullptr) : TFloatField(AOwner, ftCurrency) {}
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner = nullptr) : TField(AOwner, ftBoolean) {}
  int DataSize() const override { return 2; }
  UnicodeString AsString() const override;
  bool AsBoolean() const override;
  int32_t AsInteger() const override { return AsBoolean() ? 1 : 0; }
  int64_t AsLargeInt() const override { return AsInteger(); }
  Variant AsVariant() const override;
  void SetAsBoolean(bool value) override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsInteger(int32_t value) override { SetAsBoolean(value != 0); }
  void SetAsLargeInt(int64_t value) override { SetAsBoolean(value != 0); }
};

// ftFMTBcd and ftBCD: a decimal of Precision digits, Size of them after
// the decimal point.
class TFMTBCDField : public TNumericField {
 public:
  explicit TFMTBCDField(TComponent* AOwner = nullptr, TFieldType dataType = ftFMTBcd);
  int DataSize() const override { return static_cast<int>(sizeof(TBcd)); }
  int Precision() const override { return FPrecision; }
  void SetPrecision(int value) override { FPrecision = value; }
  // The value; false when it is null.
  bool GetBcd(TBcd& value) const { return GetData(&value); }
  UnicodeString AsString() const override;
  int32_t AsInteger() const override { return static_cast<int32_t>(AsLargeInt()); }
  int64_t AsLargeInt() const override;
  double AsFloat() const override;
  bool AsBoolean() const override { return AsFloat() != 0; }
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsInteger(int32_t value) override { SetAsString(IntToStr(value)); }
  void SetAsLargeInt(int64_t value) override { SetAsString(IntToStr(value)); }
  void SetAsFloat(double value) override;

 private:
  int FPrecision = 15;
};

class TBCDField : public TFMTBCDField {
 public:
  explicit TBCDField(TComponent* AOwner = nullptr) : TFMTBCDField(AOwner, ftBCD) {}
};

// ftDateTime, and through the subclasses ftDate and ftTime.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner = nullptr, TFieldType dataType = ftDateTime);
  int DataSize() const override { return DataType() == ftDateTime ? 8 : 4; }
  // "yyyy-mm-dd", "hh:mm:ss.zzz" or "yyyy-mm-dd hh:mm:ss.zzz".
  UnicodeString AsString() const override;
  double AsFloat() const override { return AsDateTime(); }
  TDateTime AsDateTime() const override;
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  void SetAsDateTime(TDateTime value) override;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner = nullptr) : TDateTimeField(AOwner, ftDate) {}
};
class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner = nullptr) : TDateTimeField(AOwner, ftTime) {}
};

// ftTimeStamp, ftOraTimeStamp: the 16-byte time-stamp record.
class TSQLTimeStampField : public TField {
 public:
  explicit TSQLTimeStampField(TComponent* AOwner = nullptr, TFieldType dataType = ftTimeStamp);
  int DataSize() const override { return static_cast<int>(sizeof(TSQLTimeStamp)); }
  UnicodeString AsString() const override;
  double AsFloat() const override { return AsDateTime(); }
  TDateTime AsDateTime() const override;
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsDateTime(TDateTime value) override;
};

// Binary content: ftBlob, ftBytes, ftVarBytes, ftTypedBinary, ftParadoxOle,
// ftDBaseOle, ftOraBlob, ftOraClob. The content is read through the
// dataset's blob stream.
class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* AOwner = nullptr, TFieldType dataType = ftBlob);
  bool IsBlob() const override { return true; }
  // The whole content.
  std::vector<uint8_t> AsBytes() const;
  // The content as text of the single-byte code page.
  UnicodeString AsString() const override;
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override;
  void SetAsBytes(const std::vector<uint8_t>& value);
  void SetAsVariant(const Variant& value) override;
  // Copies the whole content into a stream, from the content's start.
  void SaveToStream(TStream& stream) const;
  // Creates (or replaces) the file and writes the content into it.
  void SaveToFile(const UnicodeString& fileName) const;
  void LoadFromStream(TStream& stream);

 protected:
  std::unique_ptr<TStream> ReadStream() const;
  // Stores raw bytes as the value, through the dataset's blob stream.
  void WriteBytes(const void* data, size_t size);
};

class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner = nullptr) : TBlobField(AOwner, ftGraphic) {}
};

// ftMemo, ftFmtMemo: text of the single-byte code page.
class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner = nullptr, TFieldType dataType = ftMemo) : TBlobField(AOwner, dataType) {}
  Variant AsVariant() const override;
};

// ftWideMemo: UTF-16 text.
class TWideMemoField : public TMemoField {
 public:
  explicit TWideMemoField(TComponent* AOwner = nullptr) : TMemoField(AOwner, ftWideMemo) {}
  UnicodeString AsString() const override;
  void SetAsString(const UnicodeString& value) override;
};

// ftVariant: a value of any variant kind, converted on every typed read.
class TVariantField : public TField {
 public:
  explicit TVariantField(TComponent* AOwner = nullptr) : TField(AOwner, ftVariant) {}
  int DataSize() const override { return static_cast<int>(sizeof(Variant)); }
  UnicodeString AsString() const override { return AsVariant().AsString(); }
  int32_t AsInteger() const override { return AsVariant().AsInteger(); }
  int64_t AsLargeInt() const override { return AsVariant().AsInt64(); }
  double AsFloat() const override { return AsVariant().AsDouble(); }
  bool AsBoolean() const override { return AsVariant().AsBoolean(); }
  TDateTime AsDateTime() const override { return AsVariant().AsDateTime(); }
  Variant AsVariant() const override;
  void SetAsString(const UnicodeString& value) override { SetAsVariant(Variant(value)); }
  void SetAsInteger(int32_t value) override { SetAsVariant(Variant(value)); }
  void SetAsLargeInt(int64_t value) override { SetAsVariant(Variant(value)); }
  void SetAsFloat(double value) override { SetAsVariant(Variant(value)); }
  void SetAsBoolean(bool value) override { SetAsVariant(Variant(value)); }
  void SetAsDateTime(TDateTime value) override { SetAsVariant(Variant::FromDate(value)); }
  void SetAsVariant(const Variant& value) override;
};

// A new field of the class that fits the data type; null for a data type
// that has no field class. The object kinds (ftADT, ftArray, ftReference,
// ftDataSet, ftCursor, ftInterface, ftIDispatch) carry their value as bytes,
// in a blob field of their data type.
TField* NewFieldForType(TFieldType dataType, TComponent* owner);

// The fields of a dataset, in order. The list does not own them: fields
// made from definitions belong to the dataset, persistent ones to their
// owner.
class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}
  int Count() const { return static_cast<int>(FList.size()); }
  TField* Fields(int index) const { return FList.at(static_cast<size_t>(index)); }
  TField* operator[](int index) const { return Fields(index); }
  TField* FindField(const UnicodeString& name) const;
  TField* FieldByName(const UnicodeString& name) const;
  // The field whose FieldNo is fieldNo; null when there is none.
  TField* FieldByNumber(int fieldNo) const;
  int IndexOf(const TField* field) const;
  void Add(TField* field);
  void Remove(TField* field);

 private:
  TDataSet* FDataSet;
  std::vector<TField*> FList;
};
