// TSQLite3Query: the SQL lines and their parameters, command execution and
// the master/detail link (the link object itself is
// qx_SQLite3QueryDataLink.cpp).
#include "db/DBConsts.h"
#include "db/DatabaseError.h"
#include "qx_SQLite3Query.h"

// --- SQL and parameters ------------------------------------------------------

void TSQLite3Query::SetSQL(const TStrings& Value) {
  // Equal text returns before Close, so assigning the same SQL again leaves an open dataset and
  // its position alone.
  if (Value.Text() == FSQL->Text()) return;
  Close();
  FSQL->Assign(&Value);
}

// Passes the current SQL lines on to the statement and, with FParamCheck on, rebuilds the
// parameter list from them. SetSql also drops the prepared handle, so the next run compiles the
// new text.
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
    // The old values must be carried over before FParams is overwritten on the next line;
    // afterwards they would be gone.
    parsed.AssignValues(*FParams);
    FParams->Assign(parsed);
  } else {
    // Without the parameter check the text reaches the engine unparsed, and FParams stays as the
    // caller filled it.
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
    // A bound parameter keeps its own value, so one that was set explicitly wins over a master
    // field of the same name.
    if (param.Bound()) continue;
    const TField* field = master->FieldByName(param.Name());
    param.SetDataType(field->DataType());
    param.SetValue(field->AsVariant());
    // Not bound: the next run takes the master's value again.
    param.SetBound(false);
  }
}

// Needs a prepared statement, because the Bind calls raise without a handle. Master values are
// fetched first, so that the loop already sees them.
void TSQLite3Query::BindQueryParams() {
  SetParamsFromMaster();
  TSQLite3Stmt& stmt = *FStatement;
  for (int i = 0; i < FParams->Count(); ++i) {
    const TParam& param = FParams->Items(i);
    // The list counts from 0 and SQLite from 1: Items(0) goes to parameter 1.
    const int index = i + 1;
    // Null is tested before the type, so a null parameter binds NULL whatever its data type and is
    // never converted.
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
        // The array dies at the end of this case while the statement still has to run, hence the
        // transient marker that makes SQLite take a copy.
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
  // A statement the caller had prepared stays prepared for further runs; one prepared here is
  // finalised again, on success and on failure alike.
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

// Runs the SQL text directly on the connection: FStatement is neither prepared nor stepped, and no
// parameters are bound.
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
  // Tested before the link is touched, so a rejected source leaves the present link in place.
  if (IsLinkedTo(Value)) DatabaseError(SCircularDataLink, this);
  if (Value != FDataLink->DataSource()) FDataLink->SetDataSource(Value);
}

void TSQLite3Query::RefreshFromMaster() {
  DisableControls();
  try {
    TDataSource* source = FDataLink->DataSource();
    TDataSet* master = source != nullptr ? source->DataSet() : nullptr;
    // A master in dsSetKey is having a search key entered, so its fields do not describe a current
    // record to follow.
    if (master != nullptr && master->Active() && master->State() != dsSetKey) {
      InternalRefresh();
      DataEvent(TDataEvent::deDataSetChange, 0);
    }
  } catch (...) {
    // Both ways out must call EnableControls once to balance DisableControls, or attached controls
    // would stay frozen.
    EnableControls();
    throw;
  }
  EnableControls();
}
