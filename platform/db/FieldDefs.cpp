/*
 * Keeps the ordered list of column definitions and turns a definition into a live field. The
 * position is not stored in the definition but searched for by address, so it stays right after a
 * deletion. CreateField and CreateFieldInEmptyList share MakeField, which copies the definition
 * into a new field and then attaches it to the dataset, with or without a search for a name clash.
 */
#include "db/FieldDefs.h"

#include "db/DBConsts.h"
#include "db/DataSet.h"
#include "db/DatabaseError.h"
#include "db/Fields.h"
#include "text/CaseMap.h"

// Needs a and b of equal length with the units before from already matched, as SameFieldName hands
// them over.
bool SameFieldNameFrom(std::u16string_view a, std::u16string_view b, size_t from) {
  for (size_t i = from; i < a.size(); ++i)
    if (a[i] != b[i] && CharUpperUnit(a[i]) != CharUpperUnit(b[i])) return false;
  return true;
}

void TFieldDef::SetName(const UnicodeString& value) {
  // Renaming to the own name in another case needs no check.
  if (!value.empty() && !SameFieldName(value, FName) && FOwner != nullptr && FOwner->IndexOf(value) >= 0)
    DatabaseErrorFmt(SDuplicateName, {value, TFieldDefs::ClassName()});
  FName = value;
}

void TFieldDef::SetRequired(bool value) {
  if (value) FAttributes |= faRequired;
  else FAttributes &= ~static_cast<TFieldAttributes>(faRequired);
}

int TFieldDef::Index() const {
  if (FOwner == nullptr) return -1;
  for (int i = 0; i < FOwner->Count(); ++i)
    if (&FOwner->Items(i) == this) return i;
  return -1;
}

// Gives 0 for a definition without an owner, since Index is -1 then.
int TFieldDef::FieldNo() const { return Index() + 1; }

TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataset) const {
  return MakeField(owner, dataset, true);
}

TField* TFieldDef::CreateFieldInEmptyList(TComponent* owner, TDataSet* dataset) const {
  return MakeField(owner, dataset, false);
}

TField* TFieldDef::MakeField(TComponent* owner, TDataSet* dataset, bool checkName) const {
  TField* field = NewFieldForType(FDataType, owner);
  if (field == nullptr) DatabaseErrorFmt(SUnknownFieldType, {FName}, dataset);
  try {
    field->SetFieldName(FName);
    field->SetSize(FSize);
    field->SetPrecision(FPrecision);
    field->SetRequired(Required());
    field->SetReadOnly((FAttributes & faReadonly) != 0);
    // Attached last: on an attached field, SetSize would go through the dataset's CheckInactive
    // and SetFieldName would search its fields.
    if (checkName || dataset == nullptr) {
      field->SetDataSet(dataset);
    } else {
      field->FDataSet = dataset;
      dataset->Fields().Add(field);
    }
  } catch (...) {
    // The destructor also takes the field out of the dataset's list if it got that far.
    delete field;
    throw;
  }
  return field;
}

TFieldDef& TFieldDefs::AddFieldDef() {
  FItems.push_back(std::make_unique<TFieldDef>(this));
  return *FItems.back();
}

TFieldDef& TFieldDefs::Add(const UnicodeString& name, TFieldType dataType, int size, bool required) {
  // Checked before AddFieldDef, so a refused name leaves the list as it was.
  if (!name.empty() && IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateName, {name, ClassName()});
  TFieldDef& def = AddFieldDef();
  def.FName = name;  // checked above
  def.SetDataType(dataType);
  def.SetSize(size);
  def.SetRequired(required);
  return def;
}

TFieldDef& TFieldDefs::AddFreeName(const UnicodeString& name, TFieldType dataType) {
  TFieldDef& def = AddFieldDef();
  def.FName = name;
  def.SetDataType(dataType);
  return def;
}

int TFieldDefs::IndexOf(const UnicodeString& name) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    const UnicodeString& item = FItems[i]->Name();
    if (item.size() == name.size() && SameFieldName(item, name)) return static_cast<int>(i);
  }
  return -1;
}

TFieldDef* TFieldDefs::Find(const UnicodeString& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : FItems[static_cast<size_t>(i)].get();
}

// The index must lie in 0 to Count() - 1; later definitions move down by one.
void TFieldDefs::Delete(int index) { FItems.erase(FItems.begin() + index); }
