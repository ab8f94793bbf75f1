// Mapping of a column description to a field definition: declared type ×
// storage class of the first row, the BCD and autoincrement switches, and
// the alias hint name:type.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "qx_SQLite3.h"

namespace {

struct TypeCase {
  const char16_t* declType;
  // The storage class of the value in the first row, which also decides the provisional
  // definition.
  int storage;
  TFieldType type;
  // The expected size and precision; 0 means that neither the provisional definition nor the
  // mapping set one.
  int size = 0;
  int precision = 0;
  // The two switches are inputs, not expectations. They stand last so that most cases can leave
  // them out, and a case that sets autoInc has to spell out the three values before it.
  bool bcd = false;
  bool autoInc = false;
};

// GoogleTest finds this by argument-dependent lookup when it prints a failing case, so it must
// stay in the namespace of TypeCase.
void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << StringToUtf8(c.declType) << " storage " << c.storage << (c.bcd ? " bcd" : "") << (c.autoInc ? " autoinc" : "");
}

// The provisional definition the query makes before the mapping.
TFieldDef& Provisional(TFieldDefs& defs, const UnicodeString& name, int storage) {
  // Null has no branch of its own and is treated as text with size 8192. That size stays wherever
  // the mapping sets none, which is why INT with a null first row ends as ftLargeint with size
  // 8192.
  switch (storage) {
    case SQLiteStorage::Integer: return defs.Add(name, ftLargeint);
    case SQLiteStorage::Float: return defs.Add(name, ftFloat);
    case SQLiteStorage::Blob: return defs.Add(name, ftBlob);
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
  // The type names are compared instead of the values so that a failure is readable.
  EXPECT_EQ(FieldTypeName(def.DataType()), FieldTypeName(c.type));
  EXPECT_EQ(def.Size(), c.size);
  EXPECT_EQ(def.Precision(), c.precision);
  // A blank declared type marks the field read-only. Trim makes the case of two spaces count as
  // blank too.
  EXPECT_EQ((def.Attributes() & faReadonly) != 0, Trim(c.declType).empty());
}

// A length of 50 becomes the size; a missing, negative or unreadable one gives 1. With the BCD
// switch NUMERIC(10,2) gives size 2 and precision 10, and without two readable numbers 4 and 15.
// NUMERIC(34, 6) holding text turns into a memo but keeps 6 and 34. POINT and INTERVAL are taken
// as integers because "int" is part of the word. DOUBLE keeps the provisional definition, so a
// null first row leaves it a wide string.
INSTANTIATE_TEST_SUITE_P(
    DeclaredTypes, ColumnTypeTest,
    ::testing::Values(
        TypeCase{u"INTEGER", SQLiteStorage::Integer, ftInteger},
        TypeCase{u"INTEGER", SQLiteStorage::Integer, ftAutoInc, 0, 0, false, true},
        TypeCase{u"INT", SQLiteStorage::Null, ftLargeint, 8192},
        TypeCase{u"BIGINT", SQLiteStorage::Integer, ftLargeint},
        TypeCase{u"MEDIUMINT", SQLiteStorage::Blob, ftLargeint},
        TypeCase{u"SMALLINT", SQLiteStorage::Integer, ftSmallint},
        TypeCase{u"TINYINT", SQLiteStorage::Null, ftSmallint, 8192},
        TypeCase{u"BIT", SQLiteStorage::Integer, ftSmallint},
        TypeCase{u"VARCHAR(50)", SQLiteStorage::Text, ftString, 50},
        TypeCase{u"NVARCHAR( 50 )", SQLiteStorage::Text, ftString, 50},
        TypeCase{u"CHAR", SQLiteStorage::Text, ftString, 1},
        TypeCase{u"varchar(-5)", SQLiteStorage::Text, ftString, 1},
        TypeCase{u"varchar(abc)", SQLiteStorage::Text, ftString, 1},
        TypeCase{u"widevarchar(8192)", SQLiteStorage::Text, ftWideString, 8192},
        TypeCase{u"widevarchar(8192)", SQLiteStorage::Null, ftWideString, 8192},
        TypeCase{u"TEXT", SQLiteStorage::Integer, ftMemo},
        TypeCase{u"WIDETEXT", SQLiteStorage::Text, ftWideMemo, 8192},
        TypeCase{u"NUMERIC(10,2)", SQLiteStorage::Float, ftFloat},
        TypeCase{u"NUMERIC(10,2)", SQLiteStorage::Float, ftFMTBcd, 2, 10, true},
        TypeCase{u"DECIMAL", SQLiteStorage::Integer, ftFMTBcd, 4, 15, true},
        TypeCase{u"NUMERIC(10)", SQLiteStorage::Float, ftFMTBcd, 4, 15, true},
        TypeCase{u"DECIMAL(x, y)", SQLiteStorage::Float, ftFMTBcd, 4, 15, true},
        TypeCase{u"NUMERIC(34, 6)", SQLiteStorage::Text, ftMemo, 6, 34, true},
        TypeCase{u"CURRENCY", SQLiteStorage::Float, ftCurrency},
        TypeCase{u"MONEY", SQLiteStorage::Null, ftCurrency, 8192},
        TypeCase{u"DATE", SQLiteStorage::Float, ftDate},
        TypeCase{u"TIME", SQLiteStorage::Float, ftTime},
        TypeCase{u"DATETIME", SQLiteStorage::Float, ftDateTime},
        TypeCase{u"TIMESTAMP", SQLiteStorage::Text, ftTimeStamp, 8192},
        TypeCase{u"BOOLEAN", SQLiteStorage::Integer, ftBoolean},
        TypeCase{u"blob", SQLiteStorage::Blob, ftBlob},
        TypeCase{u"zblob", SQLiteStorage::Blob, ftBlob},
        TypeCase{u"IMAGE", SQLiteStorage::Null, ftBlob, 8192},
        TypeCase{u"INTEGER", SQLiteStorage::Text, ftMemo, 8192},
        TypeCase{u"DOUBLE", SQLiteStorage::Float, ftFloat},
        TypeCase{u"DOUBLE", SQLiteStorage::Null, ftWideString, 8192},
        TypeCase{u"POINT", SQLiteStorage::Integer, ftLargeint},
        TypeCase{u"INTERVAL", SQLiteStorage::Null, ftLargeint, 8192},
        TypeCase{u"", SQLiteStorage::Integer, ftLargeint},
        TypeCase{u"  ", SQLiteStorage::Text, ftWideString, 8192},
        TypeCase{u"", SQLiteStorage::Blob, ftBlob},
        TypeCase{u"", SQLiteStorage::Float, ftFloat}));

struct HintCase {
  // The alias as the query gives it, with an optional type after the colon.
  const char16_t* name;
  int storage;
  const char16_t* declType;  // what the column description holds before the hint
  const char16_t* fieldName;
  TFieldType type;
  int size;
  // What the column description's DeclType holds afterwards, without the blanks and the colons
  // that led up to it.
  const char16_t* hintType;
};

class AliasHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(AliasHintTest, NamesAndTypesTheField) {
  const HintCase& c = GetParam();
  TFieldDefs defs;
  // Two definitions come first because a hint without a name is named by its position: ":int" in
  // third place becomes Field_3.
  defs.Add(u"first", ftInteger);
  defs.Add(u"second", ftInteger);
  TFieldDef& def = Provisional(defs, c.name, c.storage);  // the third column
  TSQLite3ColumnInfo info;
  info.Name = c.name;
  info.DeclType = c.declType;
  info.SQLiteType = c.storage;
  ColumnInfoToFieldDef(info, def, false);
  EXPECT_EQ(def.Name(), c.fieldName);
  // The column description is changed along with the definition, so later users of info see the
  // name without its hint and the hinted type.
  EXPECT_EQ(info.Name, c.fieldName);
  EXPECT_EQ(info.DeclType, c.hintType);
  EXPECT_EQ(FieldTypeName(def.DataType()), FieldTypeName(c.type));
  EXPECT_EQ(def.Size(), c.size);
}

// The alias is split at its first colon. " N ::integer" loses its blanks and the second colon,
// while in "D:date:x" the later colon stays in the type, which still maps to a date. An empty
// hint, as in "X:", clears the declared type, so the provisional definition decides.
INSTANTIATE_TEST_SUITE_P(
    Hints, AliasHintTest,
    ::testing::Values(
        HintCase{u"FILE:blob", SQLiteStorage::Blob, u"blob", u"FILE", ftBlob, 0, u"blob"},
        HintCase{u"FILE:blob", SQLiteStorage::Null, u"widevarchar(8192)", u"FILE", ftBlob, 8192, u"blob"},
        HintCase{u"A: varchar(10)", SQLiteStorage::Text, u"widevarchar(8192)", u"A", ftString, 10, u"varchar(10)"},
        HintCase{u":int", SQLiteStorage::Integer, u"bigint", u"Field_3", ftLargeint, 0, u"int"},
        HintCase{u"X:", SQLiteStorage::Float, u"float", u"X", ftFloat, 0, u""},
        HintCase{u"X: ", SQLiteStorage::Text, u"widevarchar(8192)", u"X", ftWideString, 8192, u""},
        HintCase{u" N ::integer", SQLiteStorage::Integer, u"bigint", u"N", ftInteger, 0, u"integer"},
        HintCase{u"D:date:x", SQLiteStorage::Float, u"float", u"D", ftDate, 0, u"date:x"}));

TEST(ColumnInfoToFieldDef, NotNullMakesTheFieldRequired) {
  TFieldDefs defs;
  TFieldDef& def = defs.Add(u"ID", ftLargeint);
  TSQLite3ColumnInfo info;
  info.Name = u"ID";
  info.DeclType = u"integer";
  info.SQLiteType = SQLiteStorage::Integer;
  // The flag is set by hand, so this checks the mapping alone, with no table behind it.
  info.NotNull = true;
  ColumnInfoToFieldDef(info, def, false);
  EXPECT_TRUE(def.Required());
}

TEST(ColumnInfoToFieldDef, AHintNameThatAnotherDefinitionCarriesIsRefused) {
  TFieldDefs defs;
  defs.Add(u"FILE", ftBlob);
  // The definition's own name differs from the one in info, which shows that the new name is taken
  // from the column description.
  TFieldDef& def = defs.Add(u"x:blob", ftBlob);
  TSQLite3ColumnInfo info;
  // The name before the colon differs from FILE in letter case alone, and that already counts as a
  // duplicate.
  info.Name = u"file:blob";
  info.DeclType = u"blob";
  info.SQLiteType = SQLiteStorage::Blob;
  try {
    ColumnInfoToFieldDef(info, def, false);
    FAIL() << "duplicate hint name accepted";
  } catch (const EDatabaseError& e) {
    // The message names the field as the hint spells it, in lower case and without the type.
    EXPECT_EQ(e.Message(), u"Duplicate name 'file' in TFieldDefs");
  }
}

}  // namespace
