// Field definitions: what a dataset knows of its columns before it makes
// fields of them (name, data type, size, precision, attributes). The list
// refuses a second definition of the same name, ignoring case.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/FieldTypes.h"

class TComponent;
class TDataSet;
class TField;
class TFieldDefs;

enum TFieldAttribute : uint32_t {
  faHiddenCol = 0x01,
  faReadonly = 0x02,
  faRequired = 0x04,
  faLink = 0x08,
  faUnNamed = 0x10,
  faFixed = 0x20,
};
using TFieldAttributes = uint32_t;

class TFieldDef {
 public:
  explicit TFieldDef(TFieldDefs* owner) : FOwner(owner) {}

  const UnicodeString& Name() const { return FName; }
  // Raises "Duplicate name '%s' in TFieldDefs" when another definition of
  // the list already carries the name (ignoring case); the name stays.
  void SetName(const UnicodeString& value);
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType value) { FDataType = value; }
  int Size() const { return FSize; }
  void SetSize(int value) { FSize = value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  TFieldAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TFieldAttributes value) { FAttributes = value; }
  bool Required() const { return (FAttributes & faRequired) != 0; }
  void SetRequired(bool value);
  // The 1-based position among the definitions.
  int FieldNo() const;
  int Index() const;
  TFieldDefs* Collection() const { return FOwner; }

  // A new field of the class that fits the data type, owned by owner and
  // added to dataset's fields. Raises "Field '%s' is of an unknown type"
  // for a data type that has no field class.
  TField* CreateField(TComponent* owner, TDataSet* dataset) const;
  // The same for a dataset whose fields are being made from these
  // definitions into an empty list (closed, as CreateFields checks): no
  // field there can carry the name, so the field joins the list without
  // the search for a duplicate.
  TField* CreateFieldInEmptyList(TComponent* owner, TDataSet* dataset) const;

 private:
  TField* MakeField(TComponent* owner, TDataSet* dataset, bool checkName) const;

  // TFieldDefs::Add names a new definition after its own duplicate check.
  friend class TFieldDefs;
  TFieldDefs* FOwner;
  UnicodeString FName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FPrecision = 0;
  TFieldAttributes FAttributes = 0;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet* dataSet = nullptr) : FDataSet(dataSet) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  static const char16_t* ClassName() { return u"TFieldDefs"; }
  TDataSet* DataSet() const { return FDataSet; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef& Items(int index) const { return *FItems.at(static_cast<size_t>(index)); }
  TFieldDef& operator[](int index) const { return Items(index); }
  void Clear() { FItems.clear(); }
  // A new definition without a name at the end of the list.
  TFieldDef& AddFieldDef();
  // A new named definition; refused like a rename when the name is taken.
  TFieldDef& Add(const UnicodeString& name, TFieldType dataType, int size = 0, bool required = false);
  // The same for a name that the caller has just found free with IndexOf:
  // the list is not searched a second time.
  TFieldDef& AddFreeName(const UnicodeString& name, TFieldType dataType);
  // The index of the definition of that name, ignoring case; -1 for none.
  int IndexOf(const UnicodeString& name) const;
  TFieldDef* Find(const UnicodeString& name) const;
  void Delete(int index);

 private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TFieldDef>> FItems;
};

// Equality of names as the framework compares them: ignoring case. Inline,
// as datasets compare names in loops; a unit outside ASCII goes to the
// system's case mapping, out of line.
bool SameFieldNameFrom(std::u16string_view a, std::u16string_view b, size_t from);
inline bool SameFieldName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i], y = b[i];
    if (x == y) continue;
    // Two ASCII units differ unless they are one letter in two cases.
    if ((x | y) >= 0x80) return SameFieldNameFrom(a, b, i);
    const char16_t folded = x | 0x20;
    if (folded != (y | 0x20) || folded < u'a' || folded > u'z') return false;
  }
  return true;
}
