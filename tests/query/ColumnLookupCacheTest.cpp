// The NOT NULL, key and autoincrement lookups kept per connection: they are
// read once per table, and a schema change by any path is seen by the next
// open, with the same answers as the lookups made column by column.
#include <sqlite3.h>

#include <ostream>
#include <string>
#include <vector>

#include "QueryFixture.h"

namespace {

using querytest::ErrorOf;

// The flags of one result column, with the names they were looked up by.
struct Flags {
  // The names are empty for a column that is an expression.
  UnicodeString schema, table, origin;
  bool notNull = false, isKey = false, autoInc = false;
  // Compares the names as well as the flags, so right flags found for the wrong table still count
  // as a difference.
  bool operator==(const Flags&) const = default;
};

// Lets a failed comparison print readable columns, such as main.T.ID notnull=0 key=1 autoinc=1.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << StringToUtf8(f.schema + u"." + f.table + u"." + f.origin) << " notnull=" << f.notNull
             << " key=" << f.isKey << " autoinc=" << f.autoInc;
}

// The flags GetColumnsInfo gives for sql's columns on db.
std::vector<Flags> CachedFlags(TSQLite3Database& db, const UnicodeString& sql) {
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(sql);
  // Stepping comes before the columns are counted. If another connection has changed the schema,
  // SQLite prepares the statement again during the first step, and a "select *" may then have more
  // columns than before.
  stmt.Step();
  TSQLite3ColumnsInfo info(static_cast<size_t>(stmt.Column_Count()));
  GetColumnsInfo(stmt, info);
  std::vector<Flags> flags;
  for (const TSQLite3ColumnInfo& c : info)
    flags.push_back({c.SchemaName, c.TableName, c.OriginName, c.NotNull, c.IsKey, c.AutoInc});
  return flags;
}

// The same flags from lookups made column by column, with no cache: one
// pragma_table_info query for the column and, for a key, one sqlite_master
// query for the table.
std::vector<Flags> LookedUpFlags(TSQLite3Database& db, const UnicodeString& sql) {
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(sql);
  stmt.Step();
  std::vector<Flags> flags;
  for (int i = 0; i < stmt.Column_Count(); ++i) {
    Flags f{stmt.Column_DatabaseName(i), stmt.Column_TableName(i), stmt.Column_OriginName(i)};
    if (!f.schema.empty() && !f.table.empty() && !f.origin.empty()) {
      if (SameTextAscii(f.origin, u"rowid")) {
        f.notNull = f.isKey = true;
      } else {
        const UnicodeString schema = u"\"" + f.schema + u"\"";
        TSQLite3Stmt lookup(&db);
        lookup.Prepare(u"select \"notnull\", pk from " + schema + u".pragma_table_info(?) where name = ?");
        // Bound as values, the table and column names need no quoting, so names such as a.b or
        // sel"ect work as they are.
        lookup.Bind_Str(1, f.table);
        lookup.Bind_Str(2, f.origin);
        if (lookup.Step() == SQLiteResult::Row) {
          f.notNull = lookup.Column_Int(0) == 1;
          // pk is 0 for a column outside the key and otherwise its place in the key, counted from
          // 1. In primary key(b, a), b has 1 and a has 2, so a test for 1 would miss a.
          f.isKey = lookup.Column_Int(1) > 0;
        }
        // Autoincrement is possible on a key column alone, so other columns are spared the second
        // query.
        if (f.isKey) {
          lookup.Prepare(u"select sql from " + schema + u".sqlite_master where UpperCase(name) = ?");
          lookup.Bind_Str(1, UpperCaseAscii(f.table));
          if (lookup.Step() == SQLiteResult::Row)
            f.autoInc = Contains(LowerCaseAscii(lookup.Column_Str(0)), u"autoincrement");
        }
      }
    }
    flags.push_back(f);
  }
  return flags;
}

// Counts the lookup statements a connection runs.
struct LookupCounter {
  int tableInfo = 0, master = 0;
  sqlite3* handle;
  explicit LookupCounter(TSQLite3Database& db) : handle(db.Handle()) {
    // The engine calls Trace when a statement starts to run and hands back this pointer. A
    // connection holds one trace callback at a time, so a second counter on the same connection
    // would silence the first.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &LookupCounter::Trace, this);
  }
  // Removes the callback before the object it points to is gone. The connection must still be open
  // at this point.
  ~LookupCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
  // The engine keeps the address of this object, and a copy's destructor would switch off the
  // trace of the original.
  LookupCounter(const LookupCounter&) = delete;
  LookupCounter& operator=(const LookupCounter&) = delete;
  // For a statement event the last argument is the SQL text, and the second is the pointer given
  // at registration.
  static int Trace(unsigned, void* self, void*, void* text) {
    const std::string sql = static_cast<const char*>(text);
    auto* counter = static_cast<LookupCounter*>(self);
    if (sql.find("pragma_table_info") != std::string::npos) ++counter->tableInfo;
    if (sql.find("sqlite_master") != std::string::npos) ++counter->master;
    return 0;
  }
};

class ColumnLookupCache : public querytest::QueryTest {
 protected:
  // The base class is built first, so dir already exists here. The connection stays open through
  // the test, which lets it change the schema behind db's back.
  ColumnLookupCache() {
    other.SetDatabaseName(dir.File("test.db3"));
    other.Open();
  }

  // A database file with one table, made by one statement: every such file
  // carries the same schema cookie.
  UnicodeString FileWithTable(const std::string& name, const UnicodeString& create) {
    // The connection is local, so it is gone once the path is returned and the file is free to be
    // opened or attached.
    TSQLite3Database maker;
    maker.SetDatabaseName(dir.File(name));
    maker.Open();
    maker.Execute(create);
    return dir.File(name);
  }

  UnicodeString TypeOf(const UnicodeString& field) { return FieldTypeName(F(field).DataType()); }

  TSQLite3Database other;  // a second connection to the same file
};

TEST_F(ColumnLookupCache, ATwentyColumnOpenReadsTheTableOnceAndLaterOpensNothing) {
  UnicodeString create = u"create table W(C1 integer primary key autoincrement";
  for (int i = 2; i <= 20; ++i) create += u", C" + IntToStr(i) + u" varchar(20) not null default ''";
  db.Execute(create + u"); insert into W(C2) values('x')");
  // Created after the table, so that only the statements run by the opens are counted.
  LookupCounter counter(db);
  Open(u"select * from W");
  // One query brings the flags of all twenty columns. Asked column by column, as LookedUpFlags
  // does, it would take twenty.
  EXPECT_EQ(counter.tableInfo, 1);
  EXPECT_EQ(counter.master, 1);
  for (int i = 0; i < 3; ++i) Open(u"select * from W");
  // Another statement with other columns in another order is still answered from the same table's
  // entry.
  Open(u"select C20, C1 from W");
  EXPECT_EQ(counter.tableInfo, 1);
  EXPECT_EQ(counter.master, 1);
  EXPECT_EQ(TypeOf(u"C1"), u"ftAutoInc");
  EXPECT_TRUE(F(u"C20").Required());

  query.Close();
  other.Execute(u"create table Unrelated(X)");
  Open(u"select * from W");
  // The new table has nothing to do with W, but it changes the schema of the whole file, so W is
  // read once more: both counts go from 1 to 2.
  EXPECT_EQ(counter.tableInfo, 2);
  EXPECT_EQ(counter.master, 2);
}

TEST_F(ColumnLookupCache, AnotherConnectionsAddedColumnIsSeen) {
  db.Execute(u"create table T(ID integer primary key autoincrement, V text); insert into T(V) values('v')");
  Open(u"select * from T");
  EXPECT_EQ(query.FieldCount(), 2);
  query.Close();  // its read lock would keep the other connection out
  other.Execute(u"alter table T add column N text not null default 'n'");
  // The open's statement meets the change and is prepared again.
  Open(u"select * from T");
  // The added column must be part of the result, not only of the flags, so the count is checked
  // first and a failure ends the test.
  ASSERT_EQ(query.FieldCount(), 3);
  EXPECT_TRUE(F(u"N").Required());
  EXPECT_FALSE(F(u"V").Required());
  EXPECT_EQ(F(u"N").AsString(), u"n");

  query.Close();
  other.Execute(u"alter table T add column M int not null default 0");
  // Another statement meets the change first: only the schema cookie tells.
  db.Execute(u"select count(*) from T");
  Open(u"select * from T");
  ASSERT_EQ(query.FieldCount(), 4);
  EXPECT_TRUE(F(u"M").Required());
}

TEST_F(ColumnLookupCache, AnotherConnectionsRecreatedTableIsSeen) {
  struct Case {
    const char16_t* before;
    const char16_t* after;
  };
  // The first case moves the key from ID to V and drops autoincrement, the second adds a key and
  // NOT NULL where there was none, and the third turns the table into one WITHOUT ROWID with a key
  // of two columns.
  const Case cases[] = {
      {u"create table T(ID integer primary key autoincrement, V text not null)",
       u"create table T(ID integer not null, V text primary key)"},
      {u"create table T(ID integer, V text)",
       u"create table T(ID integer primary key autoincrement, V text not null)"},
      {u"create table T(ID integer primary key, V text not null)",
       u"create table T(V text not null, ID integer, primary key(V, ID)) without rowid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.after));
    db.Execute(u"drop table if exists T;" + UnicodeString(c.before));
    // This call also fills db's cache with the old table's answers, which must not be given again
    // after the change.
    const std::vector<Flags> before = CachedFlags(db, u"select ID, V from T");
    other.Execute(u"drop table T;" + UnicodeString(c.after));
    const std::vector<Flags> after = CachedFlags(db, u"select ID, V from T");
    // Makes sure the case can tell old answers from new ones.
    EXPECT_NE(after, before);
    // The expected flags are read without a cache, on the connection that made the change.
    EXPECT_EQ(after, LookedUpFlags(other, u"select ID, V from T"));
  }
  // The last case through a query: a composite key, both columns required.
  Open(u"select ID, V from T");
  // The names come in the order of the selected columns, although the key is declared as (V, ID).
  EXPECT_EQ(query.PSGetKeyFields(), u"ID;V");
  EXPECT_EQ(TypeOf(u"ID"), u"ftInteger");
}

TEST_F(ColumnLookupCache, ChangesThroughThisConnectionAreSeen) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*change)(TSQLite3Database&, const UnicodeString&);
  };
  // The three ways go from the class's own Execute down to the bare engine handle. The last passes
  // by the wrapper entirely, so a cache cleared only by the wrapper's own methods would miss it.
  const Case cases[] = {
      {"Execute", [](TSQLite3Database& db, const UnicodeString& sql) { db.Execute(sql); }},
      {"a statement",
       [](TSQLite3Database& db, const UnicodeString& sql) {
         TSQLite3Stmt stmt(&db);
         stmt.Prepare(sql);
         stmt.Step();
       }},
      {"the engine handle",
       [](TSQLite3Database& db, const UnicodeString& sql) {
         // ASSERT_EQ leaves just this lambda on failure; the test body goes on to its own checks.
         ASSERT_EQ(sqlite3_exec(db.Handle(), StringToUtf8(sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.Execute(u"drop table if exists T; create table T(ID integer primary key autoincrement, V text)");
    Open(u"select * from T");
    EXPECT_EQ(TypeOf(u"ID"), u"ftAutoInc");
    // SQLite refuses to drop a table that an unfinished statement on the same connection is still
    // reading.
    query.Close();
    c.change(db, u"drop table T");
    c.change(db, u"create table T(ID integer not null, V text primary key)");
    Open(u"select * from T");
    // Old answers would show here as ftAutoInc, and below as a key on ID.
    EXPECT_EQ(TypeOf(u"ID"), u"ftInteger");
    EXPECT_TRUE(F(u"ID").Required());
    EXPECT_EQ(query.PSGetKeyFields(), u"V");
  }
}

// A rollback puts the older schema cookie back; another connection's change
// may then carry the very cookie that the rolled-back change had.
TEST_F(ColumnLookupCache, ARolledBackChangeIsForgotten) {
  db.Execute(u"create table T(ID integer primary key, V text); insert into T values(1, 'v')");
  Open(u"select * from T");
  db.StartTransaction();
  db.Execute(u"alter table T add column X int not null default 0");
  // Opened inside the transaction, so the answers with X required are stored under a schema that
  // is about to vanish.
  Open(u"select * from T");
  EXPECT_TRUE(F(u"X").Required());
  query.Close();
  db.Rollback();
  // The same column name comes back without NOT NULL. If the cookie was 5, the change made it 6,
  // the rollback 5 again, and this change may bring 6 back; a cache that compares cookies alone
  // would still call X required.
  other.Execute(u"alter table T add column X int");
  Open(u"select * from T");
  EXPECT_FALSE(F(u"X").Required());
}

TEST_F(ColumnLookupCache, AnotherFileUnderTheSameSchemaNameIsSeen) {
  const UnicodeString a = FileWithTable("a.db3", u"create table T(ID integer primary key autoincrement)");
  const UnicodeString b = FileWithTable("b.db3", u"create table T(ID integer not null)");
  struct Case {
    const char* name;
    void (*attach)(TSQLite3Database&, const UnicodeString& file);
    void (*detach)(TSQLite3Database&);
  };
  // The schema is swapped once through the class's methods and once through plain SQL, which the
  // class sees merely as text to run.
  const Case cases[] = {
      {"AttachDatabase", [](TSQLite3Database& db, const UnicodeString& file) { db.AttachDatabase(file, u"x"); },
       [](TSQLite3Database& db) { db.DetachDatabase(u"x"); }},
      {"Execute", [](TSQLite3Database& db, const UnicodeString& file) { db.Execute(u"attach '" + file + u"' as x"); },
       [](TSQLite3Database& db) { db.Execute(u"detach x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files hold a table T, are attached as x and carry the same cookie, so neither the names
    // nor the cookie can tell them apart. The cache has to notice the attaching itself.
    c.attach(db, a);
    Open(u"select * from x.T");
    EXPECT_EQ(TypeOf(u"ID"), u"ftAutoInc");
    // SQLite does not detach a database that a running statement still uses.
    query.Close();
    c.detach(db);
    c.attach(db, b);
    Open(u"select * from x.T");
    EXPECT_EQ(TypeOf(u"ID"), u"ftInteger");
    EXPECT_TRUE(F(u"ID").Required());
    query.Close();
    // Frees the name x for the next case.
    c.detach(db);
  }
}

TEST_F(ColumnLookupCache, AnotherFileAfterReopeningIsSeen) {
  const UnicodeString a = FileWithTable("a.db3", u"create table T(ID integer primary key autoincrement)");
  const UnicodeString b = FileWithTable("b.db3", u"create table T(ID integer not null)");
  db.SetDatabaseName(a);
  Open(u"select * from T");
  EXPECT_EQ(TypeOf(u"ID"), u"ftAutoInc");
  // The name is changed while the query is still open on the first file. The next open must read T
  // from the second one, whose cookie and table name are the same.
  db.SetDatabaseName(b);
  Open(u"select * from T");
  EXPECT_EQ(TypeOf(u"ID"), u"ftInteger");
  EXPECT_TRUE(F(u"ID").Required());
}

// Tables whose answers a cache keyed wrongly would mix up: names that
// differ only in letter case or need quoting, a temp table and an attached
// one shadowing a main table, views, subqueries, expressions, generated
// columns, WITHOUT ROWID.
TEST_F(ColumnLookupCache, CachedAnswersEqualTheLookupsOfAFreshConnection) {
  const UnicodeString aux =
      FileWithTable("attached.db3", u"create table plain(q integer primary key autoincrement, r text not null, a int)");
  // A temp table belongs to the connection that made it, so the text is kept to run it on both db
  // and fresh.
  const UnicodeString temp = u"create temp table plain(a int primary key, z text not null)";
  db.Execute(u"create table \"MiXed Case\"(Id integer primary key autoincrement, nAme text not null, Other int);"
             u"create table plain(a int not null, b text, c real not null default 0, primary key(b, a));"
             u"create table \"order\"(\"group\" int primary key, \"sel\"\"ect\" text not null);"
             u"create table wr(k text primary key, v int not null) without rowid;"
             u"create table gen(a int not null, b int generated always as (a * 2) stored, c int as (a + 1) not null);"
             u"create table \"Čaša\"(Id integer primary key autoincrement, Ž text not null);"
             u"create table \"a.b\"(x int not null);"
             u"create view v as select Id, nAme, Other from \"MiXed Case\";"
             u"insert into \"MiXed Case\"(nAme) values('n'); insert into plain values(1, 'b', 0)");
  const UnicodeString queries[] = {
      u"select * from \"MiXed Case\"",
      u"select id, NAME, other from \"mixed case\"",
      u"select * from main.plain",
      u"select * from plain",
      u"select * from aux.plain",
      u"select a, q from aux.plain",
      u"select * from \"order\"",
      u"select * from wr",
      u"select * from gen",
      u"select * from \"Čaša\"",
      u"select * from \"a.b\"",
      u"select * from v",
      u"select rowid, * from main.plain",
      u"select a + 1, b || 'x', count(*) from main.plain",
      u"select m.Id, p.a, t.a, x.q, m.nAme from \"MiXed Case\" m, main.plain p, plain t, aux.plain x",
      u"select * from (select nAme, Id from \"MiXed Case\")",
  };
  db.AttachDatabase(aux, u"aux");
  // From here on three tables are named plain, in temp, main and aux, with a different key in
  // each.
  db.Execute(temp);
  for (const UnicodeString& sql : queries) CachedFlags(db, sql);  // fills the cache

  TSQLite3Database fresh;
  fresh.SetDatabaseName(dir.File("test.db3"));
  fresh.Open();
  fresh.AttachDatabase(aux, u"aux");
  fresh.Execute(temp);
  for (const UnicodeString& sql : queries) {
    SCOPED_TRACE(StringToUtf8(sql));
    // The expected flags come from uncached lookups on a second connection, so an error in db's
    // cache cannot reach them.
    const std::vector<Flags> expected = LookedUpFlags(fresh, sql);
    // db answers from the cache filled above, after the other queries had their chance to
    // overwrite its entries.
    EXPECT_EQ(CachedFlags(db, sql), expected);
    // fresh has filled nothing beforehand, so this also covers the first reading of a table.
    EXPECT_EQ(CachedFlags(fresh, sql), expected);
  }
}

TEST_F(ColumnLookupCache, ALookupErrorStillReachesTheCaller) {
  db.Execute(u"create table T(ID integer primary key autoincrement); insert into T values(1)");
  // A replaced UpperCase function makes the autoincrement lookup fail.
  sqlite3_create_function(db.Handle(), "UpperCase", 1, SQLITE_UTF8, nullptr,
                          [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_error(ctx, "no case", -1); },
                          nullptr, nullptr);
  EXPECT_NE(ErrorOf([&] { Open(u"select * from T"); }).find("no case"), std::string::npos);
  // The second open must fail in the same way. A failed lookup that left a partly filled entry
  // behind would now open without an error and give a wrong field type.
  EXPECT_NE(ErrorOf([&] { Open(u"select * from T"); }).find("no case"), std::string::npos);
}

}  // namespace
