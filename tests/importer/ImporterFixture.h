// A connection to a memory database, an in-memory dataset and an importer
// between them, with helpers to define fields, add records and read the
// target back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DatabaseSupport.h"
#include "db/ClientDataSet.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "qx_SQLite3.h"

namespace importertest {

struct FieldSpec {
  const char16_t* name;
  TFieldType type;
  int size = 0;
  int precision = 0;
  bool required = false;
};

// A persistent field of any type; kinds without a field class get the
// plain field.
inline TField* AddField(TDataSet& ds, const UnicodeString& name, TFieldType type, int size = 0) {
  TField* field = NewFieldForType(type, &ds);
  if (field == nullptr) field = new TField(&ds, type);
  field->SetFieldName(name);
  if (size != 0) field->SetSize(size);
  field->SetDataSet(&ds);
  return field;
}

// The message of what running work raises; "" when nothing is raised.
inline std::u16string ErrorText(const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

class ImporterTest : public ::testing::Test {
 protected:
  ImporterTest() {
    ds.SetName(u"cds");
    importer.SetDatabase(db.get());
    importer.SetDataSet(&ds);
    importer.SetTableName(u"T");
  }

  // Field definitions, then the dataset opened empty.
  void Define(std::initializer_list<FieldSpec> specs) {
    for (const FieldSpec& s : specs) ds.FieldDefs().Add(s.name, s.type, s.size, s.required).SetPrecision(s.precision);
    ds.CreateDataSet();
  }
  void AppendRow(const std::function<void()>& setValues) {
    ds.Append();
    setValues();
    ds.Post();
  }
  // Records with the integer field N holding each value.
  void AppendNumbers(std::initializer_list<int> values) {
    for (int v : values) AppendRow([&] { F(u"N").SetAsInteger(v); });
  }
  TField& F(const char16_t* name) { return *ds.FieldByName(name); }
  std::u16string Value(const std::u16string& sql) { return testsupport::FirstValue(*db, sql); }
  // The values of a query's first column, joined by commas.
  std::u16string Column(const std::u16string& sql) {
    TSQLite3Stmt stmt(db.get());
    stmt.Prepare(sql);
    std::u16string joined;
    while (stmt.Step() == SQLiteResult::Row) joined += (joined.empty() ? u"" : u",") + stmt.Column_Str(0);
    return joined;
  }
  bool TableExists(const std::u16string& name) {
    return db->IntResult(u"select count(*) from sqlite_master where type='table' and name='" + name + u"'") == 1;
  }

  std::unique_ptr<TSQLite3Database> db = testsupport::OpenMemoryDatabase();
  TClientDataSet ds;
  TSQLite3Importer importer;
};

}  // namespace importertest
