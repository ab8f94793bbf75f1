// Mapping of a column description to a field definition: declared type ×
// storage class of the first row, the BCD and autoincrement switches, and
// the alias hint name:type.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "qx_SQLite3.h"

namespace {

// One mapping to check. The storage numbers are SQLite's own codes: 1 integer, 2 float, 3 text, 4
// blob, 5 null. The defaults let a row leave out whatever should stay zero or off.
struct TypeCase {
  const char16_t* declType;
  int storage;
  TFieldType type;
  int size = 0;
  int precision = 0;
  bool bcd = false;
  bool autoInc = false;
};

// GoogleTest finds this by argument lookup and uses it to describe a failing case, which would
// otherwise appear as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << StringToUtf8(c.declType) << " storage " << c.storage << (c.bcd ? " bcd" : "") << (c.autoInc ? " autoinc" : "");
}

// The provisional definition the query makes before the mapping.
TFieldDef& Provisional(TFieldDefs& defs, const UnicodeString& name, int storage) {
  // Text and null both end in the default branch with size 8192. Many expected sizes below come
  // from here, because the mapping often changes the type and leaves the size alone.
  switch (storage) {
    case 1: return defs.Add(name, ftLargeint);
    case 2: return defs.Add(name, ftFloat);
    case 4: return defs.Add(name, ftBlob);
    default: return defs.Add(name, ftWideString, 8192);
  }
}

class ColumnTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ColumnTypeTest, MapsToTheFieldType) {
  const TypeCase& c = GetParam();
  TFieldDefs defs;
  TFieldDef& def = Provisional(defs, u"C", c.storage);
  TSQLite3ColumnInfo info;
  info.Name = u"C";
  info.DeclType = c.declType;
  info.SQLiteType = c.storage;
  info.AutoInc = c.autoInc;
  ColumnInfoToFieldDef(info, def, c.bcd);
  EXPECT_EQ(FieldTypeName(def.DataType()), FieldTypeName(c.type));
  EXPECT_EQ(def.Size(), c.size);
  EXPECT_EQ(def.Precision(), c.precision);
  // A column without a declared type, such as an expression, is marked read-only. Blanks alone
  // count as no type.
  EXPECT_EQ((def.Attributes() & faReadonly) != 0, Trim(c.declType).empty());
}

// INT with null storage starts as a wide string and becomes a large integer that still has size
// 8192. A missing, negative or unreadable length gives 1. With BCD on, NUMERIC(10,2) keeps
// precision 10 and size 2, but a missing or unreadable scale gives 15 and 4, and NUMERIC(34, 6)
// falls back to a memo. Stored data can overrule the declaration: INTEGER holding text becomes a
// memo.
INSTANTIATE_TEST_SUITE_P(
    DeclaredTypes, ColumnTypeTest,
    ::testing::Values(
        TypeCase{u"INTEGER", 1, ftInteger}, TypeCase{u"INTEGER", 1, ftAutoInc, 0, 0, false, true},
        TypeCase{u"INT", 5, ftLargeint, 8192}, TypeCase{u"BIGINT", 1, ftLargeint},
        TypeCase{u"MEDIUMINT", 4, ftLargeint}, TypeCase{u"SMALLINT", 1, ftSmallint},
        TypeCase{u"TINYINT", 5, ftSmallint, 8192}, TypeCase{u"BIT", 1, ftSmallint},
        TypeCase{u"VARCHAR(50)", 3, ftString, 50}, TypeCase{u"NVARCHAR( 50 )", 3, ftString, 50},
        TypeCase{u"CHAR", 3, ftString, 1}, TypeCase{u"varchar(-5)", 3, ftString, 1},
        TypeCase{u"varchar(abc)", 3, ftString, 1}, TypeCase{u"widevarchar(8192)", 3, ftWideString, 8192},
        TypeCase{u"widevarchar(8192)", 5, ftWideString, 8192}, TypeCase{u"TEXT", 1, ftMemo},
        TypeCase{u"WIDETEXT", 3, ftWideMemo, 8192}, TypeCase{u"NUMERIC(10,2)", 2, ftFloat},
        TypeCase{u"NUMERIC(10,2)", 2, ftFMTBcd, 2, 10, true}, TypeCase{u"DECIMAL", 1, ftFMTBcd, 4, 15, true},
        TypeCase{u"NUMERIC(10)", 2, ftFMTBcd, 4, 15, true}, TypeCase{u"DECIMAL(x, y)", 2, ftFMTBcd, 4, 15, true},
        TypeCase{u"NUMERIC(34, 6)", 3, ftMemo, 6, 34, true}, TypeCase{u"CURRENCY", 2, ftCurrency},
        TypeCase{u"MONEY", 5, ftCurrency, 8192}, TypeCase{u"DATE", 2, ftDate}, TypeCase{u"TIME", 2, ftTime},
        TypeCase{u"DATETIME", 2, ftDateTime}, TypeCase{u"TIMESTAMP", 3, ftTimeStamp, 8192},
        TypeCase{u"BOOLEAN", 1, ftBoolean}, TypeCase{u"blob", 4, ftBlob}, TypeCase{u"zblob", 4, ftBlob},
        TypeCase{u"IMAGE", 5, ftBlob, 8192}, TypeCase{u"INTEGER", 3, ftMemo, 8192},
        TypeCase{u"DOUBLE", 2, ftFloat}, TypeCase{u"DOUBLE", 5, ftWideString, 8192},
        TypeCase{u"POINT", 1, ftLargeint}, TypeCase{u"INTERVAL", 5, ftLargeint, 8192},
        TypeCase{u"", 1, ftLargeint}, TypeCase{u"  ", 3, ftWideString, 8192}, TypeCase{u"", 4, ftBlob},
        TypeCase{u"", 2, ftFloat}));

// One alias with a type hint. Both the field definition and the column description are expected to
// change, so the case holds the description's type before and after.
struct HintCase {
  const char16_t* name;
  int storage;
  const char16_t* declType;  // what the column description holds before the hint
  const char16_t* fieldName;
  TFieldType type;
  int size;
  const char16_t* hintType;
};

class AliasHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(AliasHintTest, NamesAndTypesTheField) {
  const HintCase& c = GetParam();
  TFieldDefs defs;
  // Two definitions come first so that the tested one is third. A hint without a name is then
  // called Field_3 after its position.
  defs.Add(u"first", ftInteger);
  defs.Add(u"second", ftInteger);
  TFieldDef& def = Provisional(defs, c.name, c.storage);  // the third column
  TSQLite3ColumnInfo info;
  info.Name = c.name;
  info.DeclType = c.declType;
  info.SQLiteType = c.storage;
  ColumnInfoToFieldDef(info, def, false);
  EXPECT_EQ(def.Name(), c.fieldName);
  // The mapping writes the stripped name and the hinted type back into the description, so later
  // readers of info see the same answer as the definition.
  EXPECT_EQ(info.Name, c.fieldName);
  EXPECT_EQ(info.DeclType, c.hintType);
  EXPECT_EQ(FieldTypeName(def.DataType()), FieldTypeName(c.type));
  EXPECT_EQ(def.Size(), c.size);
}

// The split is at the first colon, so "D:date:x" gives D and "date:x", which still maps to a date.
// Blanks around the name are trimmed, and " N ::integer" loses the extra colon too. An empty hint
// as in "X:" clears the declared type, and the field then keeps its provisional type from the
// storage class.
INSTANTIATE_TEST_SUITE_P(
    Hints, AliasHintTest,
    ::testing::Values(HintCase{u"FILE:blob", 4, u"blob", u"FILE", ftBlob, 0, u"blob"},
                      HintCase{u"FILE:blob", 5, u"widevarchar(8192)", u"FILE", ftBlob, 8192, u"blob"},
                      HintCase{u"A: varchar(10)", 3, u"widevarchar(8192)", u"A", ftString, 10, u"varchar(10)"},
                      HintCase{u":int", 1, u"bigint", u"Field_3", ftLargeint, 0, u"int"},
                      HintCase{u"X:", 2, u"float", u"X", ftFloat, 0, u""},
                      HintCase{u"X: ", 3, u"widevarchar(8192)", u"X", ftWideString, 8192, u""},
                      HintCase{u" N ::integer", 1, u"bigint", u"N", ftInteger, 0, u"integer"},
                      HintCase{u"D:date:x", 2, u"float", u"D", ftDate, 0, u"date:x"}));

TEST(ColumnInfoToFieldDef, NotNullMakesTheFieldRequired) {
  TFieldDefs defs;
  TFieldDef& def = defs.Add(u"ID", ftLargeint);
  TSQLite3ColumnInfo info;
  info.Name = u"ID";
  info.DeclType = u"integer";
  info.SQLiteType = 1;
  info.NotNull = true;
  ColumnInfoToFieldDef(info, def, false);
  EXPECT_TRUE(def.Required());
}

TEST(ColumnInfoToFieldDef, AHintNameThatAnotherDefinitionCarriesIsRefused) {
  TFieldDefs defs;
  defs.Add(u"FILE", ftBlob);
  // The definition is added under a name that collides with nothing. The clash arises when the
  // hint renames it to file, which equals FILE without regard to case.
  TFieldDef& def = defs.Add(u"x:blob", ftBlob);
  TSQLite3ColumnInfo info;
  info.Name = u"file:blob";
  info.DeclType = u"blob";
  info.SQLiteType = 4;
  try {
    ColumnInfoToFieldDef(info, def, false);
    // FAIL leaves the test when no exception comes. An exception of another type is not caught
    // below and fails the test as well.
    FAIL() << "duplicate hint name accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"Duplicate name 'file' in TFieldDefs");
  }
}

}  // namespace
