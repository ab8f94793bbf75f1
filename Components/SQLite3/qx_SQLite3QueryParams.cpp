// TSQLite3Query: the SQL lines and their parameters, command execution,
// the master/detail link and the provider operations.
#include "db/DBConsts.h"
#include "db/DatabaseError.h"
#include "qx_SQLite3Query.h"

// --- SQL and parameters ------------------------------------------------------

void TSQLite3Query::SetSQL(const TStrings& Value) {
  if (Value.Text() == FSQL->Text()) return;
  Close();
  FSQL->Assign(&Value);
}

void TSQLite3Query::SQLChanged() {
  const UnicodeString text = FSQL->Text();
  if (HasState(csLoading)) {
    // The stored parameter list stays as it was read.
    FStatement->SetSql(FParams->ParseSQL(text, false));
    return;
  }
  Close();
  if (FParamCheck) {
    TParams parsed;
    FStatement->SetSql(parsed.ParseSQL(text, true));
    parsed.AssignValues(*FParams);
    FParams->Assign(parsed);
  } else {
    FStatement->SetSql(text);
  }
  DataEvent(TDataEvent::dePropertyChange, 0);
}

void TSQLite3Query::SetParamsFromMaster() {
  TDataSource* source = FDataLink->DataSource();
  if (source == nullptr || FParams->Count() == 0 || source->DataSet() == nullptr) return;
  TDataSet* master = source->DataSet();
  for (int i = 0; i < FParams->Count(); ++i) {
    TParam& param = FParams->Items(i);
    if (param.Bound()) continue;
    const TField* field = master->FieldByName(param.Name());
    param.SetDataType(field->DataType());
    param.SetValue(field->AsVariant());
    // Not bound: the next run takes the master's value again.
    param.SetBound(false);
  }
}

void TSQLite3Query::BindQueryParams() {
  SetParamsFromMaster();
  TSQLite3Stmt& stmt = *FStatement;
  for (int i = 0; i < FParams->Count(); ++i) {
    const TParam& param = FParams->Items(i);
    const int index = i + 1;
    if (param.IsNull()) {
      stmt.Bind_Null(index);
      continue;
    }
    switch (param.DataType()) {
      case ftString: case ftWideString: case ftMemo: case ftWideMemo:
        stmt.Bind_Str(index, param.AsString());
        break;
      case ftSmallint: case ftInteger:
        stmt.Bind_Int(index, param.AsInteger());
        break;
      case ftBoolean:
        stmt.Bind_Int(index, param.AsBoolean() ? 1 : 0);
        break;
      case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        stmt.Bind_Double(index, param.AsFloat());
        break;
      case ftDate:
        stmt.Bind_Date(index, param.AsDateTime());
        break;
      case ftTime:
        stmt.Bind_Time(index, param.AsDateTime());
        break;
      case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        stmt.Bind_DateTime(index, param.AsDateTime());
        break;
      case ftBlob: case ftGraphic: case ftOraBlob: {
        // The engine copies the bytes; an empty array binds NULL.
        const std::vector<uint8_t> bytes = param.AsBytes();
        stmt.Bind_Blob(index, bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                       SQLITE_TRANSIENT_PTR);
        break;
      }
      case ftLargeint:
        stmt.Bind_Int64(index, param.AsLargeInt());
        break;
      default:
        stmt.Bind_Variant(index, param.Value());
        break;
    }
  }
}

// --- commands ------------------------------------------------------------------

int32_t TSQLite3Query::ExecSQL() {
  CheckInactive();
  const bool wasPrepared = FStatement->Prepared();
  if (!wasPrepared) FStatement->Prepare();
  try {
    BindQueryParams();
    FStatement->StepAndReset();
  } catch (...) {
    if (!wasPrepared) FStatement->Unprepare();
    throw;
  }
  const int32_t changes = Database()->Changes();
  if (!wasPrepared) FStatement->Unprepare();
  return changes;
}

void TSQLite3Query::Execute() {
  CheckInactive();
  if (Database() == nullptr) throw Exception(SMissingDatabase);
  Database()->Execute(FStatement->Sql());
}

void TSQLite3Query::Open(const UnicodeString& ASQL) {
  Close();
  FSQL->SetText(ASQL);
  Open();
}

// --- master/detail -------------------------------------------------------------

void TSQLite3Query::SetDataSource(TDataSource* Value) {
  if (IsLinkedTo(Value)) DatabaseError(SCircularDataLink, this);
  if (Value != FDataLink->DataSource()) FDataLink->SetDataSource(Value);
}

void TSQLite3Query::RefreshFromMaster() {
  DisableControls();
  try {
    TDataSource* source = FDataLink->DataSource();
    TDataSet* master = source != nullptr ? source->DataSet() : nullptr;
    if (master != nullptr && master->Active() && master->State() != dsSetKey) {
      InternalRefresh();
      DataEvent(TDataEvent::deDataSetChange, 0);
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

TDataSet* TSQLite3QueryDataLink::GetDetailDataSet() { return FSQLite3Query; }

void TSQLite3QueryDataLink::ActiveChanged() {
  if (FSQLite3Query->Active()) FSQLite3Query->RefreshFromMaster();
}

void TSQLite3QueryDataLink::RecordChanged(TField* Field) {
  // A change of a single master field does not re-run the detail.
  if (Field == nullptr && FSQLite3Query->Active()) FSQLite3Query->RefreshFromMaster();
}

void TSQLite3QueryDataLink::CheckBrowseMode() {
  if (FSQLite3Query->Active()) FSQLite3Query->CheckBrowseMode();
}

// --- the provider interface ------------------------------------------------------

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
  ResultSet = std::move(query);
  return 0;
}

UnicodeString TSQLite3Query::PSGetKeyFields() const {
  // No field carries provider key flags here, so the key columns answer.
  UnicodeString keys;
  for (int i = 0; i < FColumnCount; ++i) {
    const TSQLite3ColumnInfo& info = FColumnsInfo[static_cast<size_t>(i)];
    if (!info.IsKey) continue;
    if (!keys.empty()) keys += u';';
    keys += info.Name;
  }
  return keys;
}

UnicodeString TSQLite3Query::PSGetTableName() {
  const bool wasPrepared = FStatement->Prepared();
  FStatement->Prepare();
  UnicodeString name;
  try {
    name = FStatement->Column_DatabaseName(0);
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
  if (AParams.Count() > 0) FParams->Assign(AParams);
  Close();
}

void TSQLite3Query::PSStartTransaction() {
  if (Database() == nullptr) throw Exception(SMissingDatabase);
  Database()->StartTransaction(tbDeferred);
}
