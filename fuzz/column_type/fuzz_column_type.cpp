// Fuzzes the mapping from a column's declared type and alias hint to its
// field definition (ColumnInfoToFieldDef), and the field made from that
// definition.
//
// Input: the first line holds the storage class of the first row's value
// (1 integer, 2 float, 3 text, 4 blob, 5 null; any other number passes
// through) and letters for the flags: n NOT NULL, a autoincrement, b BCD
// mapping. The second line is the column's result name (its alias, where
// "name:type" is a hint); the rest of the input is the declared type.
// Another definition named "Taken" is already in the list.
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "db/FieldDefs.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

namespace {

bool IsMappedType(TFieldType t) {
  switch (t) {
    case ftString: case ftSmallint: case ftInteger: case ftBoolean: case ftFloat: case ftCurrency:
    case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftBlob: case ftMemo: case ftWideString:
    case ftLargeint: case ftTimeStamp: case ftFMTBcd: case ftWideMemo:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::InputText(data, size);
  const std::string_view first = fuzz::TakeLine(input);
  TSQLite3ColumnInfo info;
  info.SQLiteType = static_cast<int32_t>(fuzz::LeadingInteger(first));
  info.NotNull = first.find('n') != std::string_view::npos;
  info.AutoInc = first.find('a') != std::string_view::npos;
  const bool bcd = first.find('b') != std::string_view::npos;
  info.Name = Utf8ToString(fuzz::TakeLine(input));
  info.DeclType = Utf8ToString(input);
  const bool declared = !Trim(info.DeclType).empty();
  const size_t colon = info.Name.find(u':');

  // The provisional definition, as the query makes it.
  TFieldDefs defs;
  defs.Add(u"Taken", ftInteger);
  TFieldType provisional = ftWideString;
  int provisionalSize = 8192;
  switch (info.SQLiteType) {
    case 1: provisional = ftLargeint; provisionalSize = 0; break;
    case 2: provisional = ftFloat; provisionalSize = 0; break;
    case 4: provisional = ftBlob; provisionalSize = 0; break;
    default: break;
  }
  TFieldDef& def = defs.Add(u"Column", provisional, provisionalSize);

  try {
    ColumnInfoToFieldDef(info, def, bcd);
  } catch (const EDatabaseError& e) {
    // Only the hint's name can clash, and only with the other definition.
    fuzz::Require(colon != UnicodeString::npos && defs.IndexOf(Trim(info.Name.substr(0, colon))) == 0,
                  "only a hint naming another definition is refused");
    fuzz::Require(e.Message().rfind(u"Duplicate name '", 0) == 0, "the refusal is the duplicate-name error");
    return 0;
  }

  fuzz::Require(((def.Attributes() & faRequired) != 0) == info.NotNull, "NOT NULL makes the field required");
  fuzz::Require(((def.Attributes() & faReadonly) != 0) == !declared, "no declared type makes it read-only");
  fuzz::Require(def.DataType() == provisional || IsMappedType(def.DataType()), "the type is one of the mapping's");
  fuzz::Require(def.Size() >= 0 && def.Precision() >= 0, "sizes are never negative");
  if ((def.DataType() == ftString || def.DataType() == ftWideString) && def.Size() == 0)
    fuzz::Require(def.DataType() == provisional && provisionalSize == 0, "a character field has a length");
  if (colon != UnicodeString::npos) {
    fuzz::Require(info.Name == def.Name(), "the hint names the field");
    fuzz::Require(colon == 0 ? def.Name() == u"Field_2" : def.Name() == Trim(info.Name.substr(0, colon)),
                  "the hint's name is the text before the colon, or Field_ and the position");
  }

  // A field of that type can be made.
  TSQLite3Query owner;
  TField* field = def.CreateField(&owner, &owner);
  fuzz::Require(field != nullptr && field->DataType() == def.DataType(), "the definition makes its field");
  return 0;
}
