// TSQLite3Query: opening, field definitions, fetching, field values and the
// streams over blob and memo values; then, in sections of their own, the SQL
// lines with their parameters, command execution and the master/detail
// link, and the provider interface. The statement's current row is the
// dataset's one record; every value is read from the engine when a field
// asks for it.
#include "qx_SQLite3Query.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "db/DBConsts.h"
#include "db/DatabaseError.h"
#include "qx_SQLite3Functions.h"
#include "text/CodePage.h"

TSQLite3Query::TSQLite3Query(TComponent* AOwner)
    : TCustomSQLite3DataSet(AOwner),
      FSQL(std::make_unique<TStrings>()),
      FParams(std::make_unique<TParams>()),
      FDataLink(std::make_unique<TSQLite3QueryDataLink>(this)),
      FStatement(std::make_unique<TSQLite3Stmt>(nullptr)) {
  SetUniDirectional(true);
  FSQL->OnChange = [this](TObject*) { SQLChanged(); };
  if (Database() == nullptr) {
    if (TSQLite3Database* db = FindDefaultDatabase(this)) SetDatabase(db);
  }
}

TSQLite3Query::~TSQLite3Query() {
  Destroying();
  // The closing steps are this class's: close before the base detaches.
  Close();
  SetDatabase(nullptr);
  FSQL->OnChange = nullptr;
}

void TSQLite3Query::SetDatabase(TSQLite3Database* Value) {
  TCustomSQLite3DataSet::SetDatabase(Value);
  FStatement->SetDatabase(Value);
}

UnicodeString TSQLite3Query::FieldDeclType(int FieldNo) const {
  if (!Active() || FieldNo < 1 || FieldNo > FColumnCount) return UnicodeString();
  return FColumnsInfo[static_cast<size_t>(FieldNo - 1)].DeclType;
}

int TSQLite3Query::FieldSQLiteType(int FieldNo) const {
  if (!Active() || FieldNo < 1 || FieldNo > FColumnCount) return SQLiteStorage::Null;
  return FStatement->Column_Type(FieldNo - 1);
}

// --- opening and closing -------------------------------------------------------

namespace {

// Appends a part of an origin: quoted when it holds a blank, a hyphen or a
// dot, unless it is quoted already.
void AppendOriginPart(UnicodeString& origin, const UnicodeString& part) {
  auto special = [](char16_t c) { return c == u' ' || c == u'-' || c == u'.'; };
  const bool quote = (part.empty() || part[0] != u'"') && std::any_of(part.begin(), part.end(), special);
  if (quote) origin += u'"';
  origin += part;
  if (quote) origin += u'"';
}

// schema.table.column of a result column, from the names the engine gave
// when its columns were described.
UnicodeString OriginOf(const TSQLite3ColumnInfo& info) {
  UnicodeString origin;
  origin.reserve(info.SchemaName.size() + info.TableName.size() + info.OriginName.size() + 8);
  AppendOriginPart(origin, info.SchemaName);
  if (!origin.empty()) origin += u'.';
  AppendOriginPart(origin, info.TableName);
  if (!origin.empty()) origin += u'.';
  AppendOriginPart(origin, info.OriginName);
  return origin;
}

}  // namespace

void TSQLite3Query::InternalOpen() {
  FRecordCount = 0;
  InternalInitFieldDefs();
  if (Fields().Count() == 0) CreateFields();
  BindFields(true);
  for (int i = 0; i < Fields().Count(); ++i) {
    TField* field = Fields()[i];
    // The field's own column (for fields made from the definitions, the
    // column at the field's position).
    const int column = field->FieldNo() - 1;
    if (column < 0 || column >= FColumnCount) continue;
    field->SetOrigin(OriginOf(FColumnsInfo[static_cast<size_t>(column)]));
  }
}

bool TSQLite3Query::SameDefs(const TFieldDefs& Defs, const std::vector<TDerivedFieldDefs::TDef>& Remembered) {
  if (Defs.Count() != static_cast<int>(Remembered.size())) return false;
  for (int i = 0; i < Defs.Count(); ++i) {
    const TFieldDef& def = Defs.Items(i);
    const TDerivedFieldDefs::TDef& r = Remembered[static_cast<size_t>(i)];
    if (def.DataType() != r.type || def.Size() != r.size || def.Precision() != r.precision ||
        def.Attributes() != r.attributes || def.Name() != r.name)
      return false;
  }
  return true;
}

void TSQLite3Query::InternalInitFieldDefs() {
  // Every open prepares afresh and stands on the first row.
  TSQLite3ColumnsInfo columns;
  try {
    FStatement->Unprepare();
    FStatement->Prepare();
    BindQueryParams();
    FStatement->Step();
    FColumnCount = FStatement->Column_Count();
    if (FColumnCount == 0) throw Exception(SNoColumns);
    columns.resize(static_cast<size_t>(FColumnCount));
    GetColumnsInfo(*FStatement, columns);
  } catch (...) {
    FieldDefs().Clear();
    FDerived.valid = false;
    throw;
  }

  if (FDerived.valid && Fields().Count() == 0 && FDerived.bcdMapping == BcdMapping() && columns == FDerived.columns &&
      SameDefs(FieldDefs(), FDerived.defs)) {
    if (FColumnsInfo != FDerived.derived) FColumnsInfo = FDerived.derived;
    return;
  }

  FDerived.valid = false;
  FieldDefs().Clear();
  FColumnsInfo = columns;
  for (int i = 0; i < FColumnCount; ++i) {
    TSQLite3ColumnInfo& info = FColumnsInfo[static_cast<size_t>(i)];
    UnicodeString name = info.Name;
    for (int counter = 1; FieldDefs().IndexOf(name) >= 0; ++counter) name = info.Name + u"_" + IntToStr(counter);

    TFieldType type = ftWideString;
    int size = 0;
    if (TField* persistent = FindField(name)) {
      type = persistent->DataType();
      size = persistent->Size();
    } else {
      switch (info.SQLiteType) {
        case SQLiteStorage::Integer: type = ftLargeint; break;
        case SQLiteStorage::Float: type = ftFloat; break;
        case SQLiteStorage::Blob: type = ftBlob; break;
        default: type = ftWideString; size = 8192; break;
      }
    }
    TFieldDef& def = FieldDefs().AddFreeName(name, type);  // free: the loop above made it so
    if (size != 0) def.SetSize(size);
    try {
      ColumnInfoToFieldDef(info, def, BcdMapping());
    } catch (...) {
      FieldDefs().Delete(def.Index());
      throw;
    }
  }

  if (Fields().Count() == 0) {
    FDerived.bcdMapping = BcdMapping();
    FDerived.columns = std::move(columns);
    FDerived.derived = FColumnsInfo;
    FDerived.defs.clear();
    for (int i = 0; i < FieldDefs().Count(); ++i) {
      const TFieldDef& def = FieldDefs().Items(i);
      FDerived.defs.push_back({def.Name(), def.DataType(), def.Size(), def.Precision(), def.Attributes()});
    }
    FDerived.valid = true;
  }
}

void TSQLite3Query::InternalClose() {
  FStatement->Unprepare();
  FColumnCount = 0;
  if (DefaultFields()) DestroyFields();
}

void TSQLite3Query::InternalRefresh() {
  FStatement->Reset();
  BindQueryParams();
  // FRecordCount is at least 1, so this fetch steps to the first row.
  FetchFirstRecord();
}

TGetResult TSQLite3Query::GetRecord(TRecordBuffer, TGetMode GetMode, bool) {
  switch (GetMode) {
    case gmCurrent:
      return grOK;
    case gmNext:
      // The open already stands on the first row.
      if (++FRecordCount > 1) FStatement->Step();
      switch (FStatement->LastResult()) {
        case SQLiteResult::Row: return grOK;
        case SQLiteResult::Done: return grEOF;
        default: return grError;
      }
    case gmPrior:
      break;
  }
  return grError;
}

// --- field values --------------------------------------------------------------

int TSQLite3Query::ColumnOf(const TField* Field) const { return Field->FieldNo() - 1; }

std::u16string_view TSQLite3Query::ColumnText(int Index) const {
  const auto* text = static_cast<const char16_t*>(FStatement->Column_Text16(Index));
  if (text == nullptr) return {};
  std::u16string_view view(text, static_cast<size_t>(FStatement->Column_Bytes16(Index)) / 2);
  return view.substr(0, view.find(u'\0'));
}

namespace {

// A number column's value into Buffer. A null reads as zero, so the storage
// class is asked for only when the value is zero: on the rows a walk reads,
// one engine call per value instead of two.
template <typename T, typename Read>
bool ReadNumber(const TSQLite3Stmt& stmt, int index, void* Buffer, Read read) {
  const T v = read();
  if (v == 0 && stmt.Column_Type(index) == SQLiteStorage::Null) return false;
  std::memcpy(Buffer, &v, sizeof v);
  return true;
}

}  // namespace

bool TSQLite3Query::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  const int index = ColumnOf(Field);
  if (index < 0) return false;
  TSQLite3Stmt& stmt = *FStatement;
  if (Buffer != nullptr) {
    switch (Field->DataType()) {
      case ftInteger: case ftAutoInc:
        return ReadNumber<int32_t>(stmt, index, Buffer, [&] { return stmt.Column_Int(index); });
      case ftLargeint:
        return ReadNumber<int64_t>(stmt, index, Buffer, [&] { return stmt.Column_Int64(index); });
      case ftFloat: case ftCurrency:
        return ReadNumber<double>(stmt, index, Buffer, [&] { return stmt.Column_Double(index); });
      default:
        break;
    }
  }
  if (stmt.Column_Type(index) == SQLiteStorage::Null) return false;
  if (Buffer == nullptr) return true;

  switch (Field->DataType()) {
    case ftString: {
      const RawByteString text = AnsiEncode(ColumnText(index));
      const size_t n = std::min(text.size(), static_cast<size_t>(std::max(Field->Size(), 0)));
      std::memcpy(Buffer, text.data(), n);
      static_cast<char*>(Buffer)[n] = '\0';
      break;
    }
    case ftWideString: {
      const void* text = stmt.Column_Text16(index);
      const size_t bytes = std::min(static_cast<size_t>(stmt.Column_Bytes16(index)),
                                    static_cast<size_t>(std::max(Field->Size(), 0)) * 2) & ~size_t{1};
      if (bytes > 0) std::memcpy(Buffer, text, bytes);
      static_cast<char16_t*>(Buffer)[bytes / 2] = u'\0';
      break;
    }
    case ftSmallint: case ftWord: {
      const uint16_t v = static_cast<uint16_t>(stmt.Column_Int(index));
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftInteger: case ftAutoInc: case ftLargeint: case ftFloat: case ftCurrency:
      break;  // read above
    case ftBoolean: {
      const uint16_t v = stmt.Column_Int(index) != 0 ? 0xFFFF : 0;
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftFMTBcd: {
      const TBcd v = DoubleToBcd(stmt.Column_Double(index), Field->Precision(), Field->Size());
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftDate: {
      const TDateTime date = stmt.Column_Date(index);
      if (NativeFormat) {
        const int32_t days = DateTimeToTimeStamp(date).Date;
        std::memcpy(Buffer, &days, sizeof days);
      } else {
        std::memcpy(Buffer, &date, sizeof date);
      }
      break;
    }
    case ftTime: {
      // Read as a date-time, so a stored date-time text also reads as a time.
      const TDateTime time = stmt.Column_DateTime(index);
      if (NativeFormat) {
        const int32_t msecs = DateTimeToTimeStamp(time).Time;
        std::memcpy(Buffer, &msecs, sizeof msecs);
      } else {
        std::memcpy(Buffer, &time, sizeof time);
      }
      break;
    }
    case ftDateTime: {
      const TDateTime value = stmt.Column_DateTime(index);
      const double v = NativeFormat ? TimeStampToMSecs(DateTimeToTimeStamp(value)) : value;
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftTimeStamp: {
      const TSQLTimeStamp v = stmt.Column_SQLTimeStamp(index);
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo:
      // The content is read through CreateBlobStream.
      break;
    default:
      throw Exception(SUnsupportedDataType);
  }
  return true;
}

// --- blob and memo streams -----------------------------------------------------

std::unique_ptr<TStream> TSQLite3Query::CreateBlobStream(TField* Field, TBlobStreamMode) {
  const int index = ColumnOf(Field);
  auto empty = [] { return std::make_unique<TSQLite3QueryBlobStream>(nullptr, 0, false); };
  if (index < 0 || index >= FColumnCount) return empty();
  TSQLite3Stmt& stmt = *FStatement;
  const int type = stmt.Column_Type(index);

  switch (Field->DataType()) {
    case ftMemo:
      if (type != SQLiteStorage::Text) return empty();
      return std::make_unique<TSQLite3QueryMemoStream>(AnsiEncode(ColumnText(index)), TTextEncoding::Ansi);
    case ftWideMemo: {
      if (type != SQLiteStorage::Text) return empty();
      void* text = const_cast<void*>(stmt.Column_Text16(index));
      return std::make_unique<TSQLite3QueryBlobStream>(text, stmt.Column_Bytes16(index), false);
    }
    default:
      break;
  }
  if (type != SQLiteStorage::Blob) return empty();
  const void* data = stmt.Column_Blob(index);
  const int size = stmt.Column_Bytes(index);
  if (!SameTextAscii(FColumnsInfo[static_cast<size_t>(index)].DeclType, u"zblob"))
    return std::make_unique<TSQLite3QueryBlobStream>(const_cast<void*>(data), size, false);

  // A zblob value is unpacked into a block the stream owns, so it stays
  // readable after the query moves on.
  const std::vector<uint8_t> unpacked = Uncompress(data, static_cast<size_t>(size));
  void* block = std::malloc(unpacked.empty() ? 1 : unpacked.size());
  if (block == nullptr) throw EOutOfMemory(SOutOfMemory);
  if (!unpacked.empty()) std::memcpy(block, unpacked.data(), unpacked.size());
  return std::make_unique<TSQLite3QueryBlobStream>(block, static_cast<int32_t>(unpacked.size()), true);
}

bool TSQLite3Query::GetBlobText(TField* Field, UnicodeString& Text) {
  // The memo stream holds the text encoded into the code page; decoding it
  // back is the round trip, done here in one pass.
  if (Field->DataType() != ftMemo) return false;
  const int index = ColumnOf(Field);
  if (index < 0 || index >= FColumnCount || FStatement->Column_Type(index) != SQLiteStorage::Text) {
    Text.clear();
    return true;
  }
  // Text of ASCII alone, which the code page reads as itself, is the same
  // after the round trip: it is widened from the engine's own UTF-8, with no
  // conversion to UTF-16 inside the engine. The text ends at its first NUL,
  // as the UTF-16 one does.
  const auto* utf8 = reinterpret_cast<const char*>(FStatement->Column_Text(index));
  std::string_view bytes;
  if (utf8 != nullptr) bytes = std::string_view(utf8, static_cast<size_t>(FStatement->Column_Bytes(index)));
  bytes = bytes.substr(0, bytes.find('\0'));
  if (AnsiIsAscii(bytes)) {
    Text.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) Text[i] = static_cast<char16_t>(bytes[i]);
    return true;
  }
  Text = AnsiRoundTrip(ColumnText(index));
  return true;
}

// === SQL, parameters, commands and the master/detail link ====================
//
// TSQLite3Query: the SQL lines and their parameters, command execution and
// the master/detail link (the link object itself is
// qx_SQLite3QueryDataLink.cpp).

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

// === Provider interface ======================================================
//
// TSQLite3Query: the provider interface, through which a provider runs
// statements, reads the key fields and table name, and drives transactions.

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
