// TSQLite3Query: the provider interface, through which a provider runs
// statements, reads the key fields and table name, and drives transactions.
#include "qx_SQLite3Query.h"

// Lets a provider work through the query's connection and settings. Statements passed in as text
// run on objects of their own, a temporary TSQLite3Stmt or a new query handed to the caller, so
// this query's own statement is not disturbed. Key fields come from the column information in
// FColumnsInfo, while the table name is read from the statement, which is prepared for that if
// need be. Starting or ending a transaction raises when no connection is set.
int32_t TSQLite3Query::PSExecuteStatement(const UnicodeString& ASQL, const TParams* AParams) {
  TSQLite3Stmt stmt(Database());
  stmt.Prepare(ASQL);
  if (AParams != nullptr) stmt.BindParams(*AParams);
  stmt.Step();
  return Database()->Changes();
}

int32_t TSQLite3Query::PSExecuteStatement(const UnicodeString& ASQL, const TParams* AParams,
                                          std::unique_ptr<TDataSet>& ResultSet) {
  auto query = std::make_unique<TSQLite3Query>();
  query->SetDatabase(Database());
  query->SQL().SetText(ASQL);
  query->SetParamCheck(false);
  if (AParams != nullptr) query->Params().Assign(*AParams);
  query->Open();
  // Ownership moves only after Open has succeeded; if anything above raises, the new query is
  // freed and ResultSet keeps what it held.
  ResultSet = std::move(query);
  return 0;
}

UnicodeString TSQLite3Query::PSGetKeyFields() const {
  // No field carries provider key flags here, so the key columns answer.
  UnicodeString keys;
  for (int i = 0; i < FColumnCount; ++i) {
    const TSQLite3ColumnInfo& info = FColumnsInfo[static_cast<size_t>(i)];
    if (!info.IsKey) continue;
    // The separator goes before every key but the first: ID and LINE give "ID;LINE".
    if (!keys.empty()) keys += u';';
    keys += info.Name;
  }
  return keys;
}

UnicodeString TSQLite3Query::PSGetTableName() {
  const bool wasPrepared = FStatement->Prepared();
  // Does nothing when already prepared; wasPrepared puts the earlier state back on both ways out.
  FStatement->Prepare();
  UnicodeString name;
  try {
    name = FStatement->Column_DatabaseName(0);
    // Schema main and table orders give "main"."orders"; with an empty schema name the result is
    // just "orders", still quoted.
    if (!name.empty()) name = u"\"" + name + u"\".";
    name += u"\"" + FStatement->Column_TableName(0) + u"\"";
  } catch (...) {
    FStatement->SetPrepared(wasPrepared);
    throw;
  }
  FStatement->SetPrepared(wasPrepared);
  return name;
}

void TSQLite3Query::PSSetCommandText(const UnicodeString& CommandText) {
  if (!CommandText.empty()) FSQL->SetText(CommandText);
}

void TSQLite3Query::PSEndTransaction(bool Commit) {
  if (Database() == nullptr) throw Exception(SMissingDatabase);
  if (Commit) Database()->Commit();
  else Database()->Rollback();
}

bool TSQLite3Query::PSInTransaction() const { return Database() != nullptr && Database()->InTransaction(); }

void TSQLite3Query::PSReset() {
  if (Active()) FStatement->Reset();
}

void TSQLite3Query::PSSetParams(const TParams& AParams) {
  // An empty list leaves the present parameters as they are, but the query is closed either way.
  if (AParams.Count() > 0) FParams->Assign(AParams);
  Close();
}

void TSQLite3Query::PSStartTransaction() {
  if (Database() == nullptr) throw Exception(SMissingDatabase);
  Database()->StartTransaction(tbDeferred);
}
