// Column descriptions and their constraint lookups on a real database.
#include "QueryFixture.h"

namespace {

using querytest::ErrorOf;

class ColumnInfo : public querytest::QueryTest {};

TEST_F(ColumnInfo, RowidIsARequiredKeyAutoincrementComesFromTheCreateText) {
  // A and B differ in the autoincrement keyword, and C has no declared key, so its rowid can be
  // asked for by name.
  db.Execute(u"create table A(ID integer primary key autoincrement, V text not null);"
             u"create table B(ID integer primary key, V text);"
             u"create table C(V text);"
             u"insert into A(V) values('a'); insert into B(V) values('b'); insert into C values('c')");
  Open(u"select rowid, V from C");
  EXPECT_TRUE(F(u"rowid").Required());
  EXPECT_EQ(FieldTypeName(F(u"rowid").DataType()), u"ftInteger");
  EXPECT_EQ(query.PSGetKeyFields(), u"rowid");
  Open(u"select ID, V from A");
  EXPECT_EQ(FieldTypeName(F(u"ID").DataType()), u"ftAutoInc");
  EXPECT_FALSE(F(u"ID").Required());  // a key is not NOT NULL by itself
  EXPECT_TRUE(F(u"V").Required());
  EXPECT_EQ(query.PSGetKeyFields(), u"ID");
  Open(u"select ID, V from B");
  EXPECT_EQ(FieldTypeName(F(u"ID").DataType()), u"ftInteger");
  EXPECT_FALSE(F(u"V").Required());
}

TEST_F(ColumnInfo, ANameWithQuotesOrBlanksCannotChangeTheLookup) {
  db.Execute(u"create table \"odd \"\" name\"(K1 text not null, K2 int, primary key(K1, K2));"
             u"insert into \"odd \"\" name\" values('x', 1)");
  db.Execute(u"attach ':memory:' as \"sch\"\"ema\"");
  // The name reads like the end of one statement and the start of another. ftAutoInc below can
  // come only from a lookup that found this table in the attached schema.
  db.Execute(u"create table \"sch\"\"ema\".\"t; drop table x\"(ID integer primary key autoincrement)");
  Open(u"select * from \"odd \"\" name\"");
  EXPECT_TRUE(F(u"K1").Required());
  EXPECT_EQ(query.PSGetKeyFields(), u"K1;K2");
  EXPECT_EQ(query.PSGetTableName(), u"\"main\".\"odd \" name\"");
  Open(u"select ID from \"sch\"\"ema\".\"t; drop table x\"");
  EXPECT_EQ(FieldTypeName(F(u"ID").DataType()), u"ftAutoInc");
  EXPECT_EQ(F(u"ID").Origin(), u"sch\"ema.\"t; drop table x\".ID");
}

TEST_F(ColumnInfo, AnExpressionAfterAKeyColumnCarriesNoFlagsOfIt) {
  db.Execute(u"create table T(ID integer primary key); insert into T values(1)");
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(u"select ID, 'x' from T");
  // The step comes before GetColumnsInfo because the storage classes are those of the current row.
  stmt.Step();
  TSQLite3ColumnsInfo info(2);
  GetColumnsInfo(stmt, info);
  EXPECT_TRUE(info[0].IsKey);
  EXPECT_FALSE(info[0].NotNull);
  EXPECT_EQ(info[0].SchemaName, u"main");
  EXPECT_EQ(info[0].TableName, u"T");
  EXPECT_EQ(info[0].OriginName, u"ID");
  // An expression has no declared type, so one is derived from its value: text and null give
  // widevarchar(8192), an integer bigint, a blob blob and a real number float.
  EXPECT_EQ(info[1].DeclType, u"widevarchar(8192)");

  stmt.Prepare(u"select count(*), x'00', 1.5, null from T");
  stmt.Step();
  // resize keeps the first two entries as the earlier statement left them. info[0] still says key
  // and ID, so the checks below also prove that GetColumnsInfo clears old values.
  info.resize(4);
  GetColumnsInfo(stmt, info);
  EXPECT_FALSE(info[0].IsKey || info[0].NotNull || info[0].AutoInc);
  EXPECT_EQ(info[0].OriginName, u"");
  EXPECT_EQ(info[0].DeclType, u"bigint");
  EXPECT_EQ(info[1].DeclType, u"blob");
  EXPECT_EQ(info[2].DeclType, u"float");
  EXPECT_EQ(info[3].DeclType, u"widevarchar(8192)");
  EXPECT_EQ(info[3].SQLiteType, SQLiteStorage::Null);
}

}  // namespace
