// TSQLite3Query: opening, field definitions, fetching, field values and the
// streams over blob and memo values. The statement's current row is the
// dataset's one record; every value is read from the engine when a field
// asks for it. The query's commands and provider operations are in
// qx_SQLite3QueryParams.cpp and qx_SQLite3QueryProvider.cpp.
#include "qx_SQLite3Query.h"

#include <cstdlib>
#include <cstring>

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

// A part of an origin: quoted when it holds a blank, a hyphen or a dot,
// unless it is quoted already.
UnicodeString QuoteOriginPart(const UnicodeString& part) {
  if (!part.empty() && part[0] == u'"') return part;
  if (part.find_first_of(u" -.") != UnicodeString::npos) return u"\"" + part + u"\"";
  return part;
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
    UnicodeString origin = QuoteOriginPart(FStatement->Column_DatabaseName(column));
    if (!origin.empty()) origin += u'.';
    origin += QuoteOriginPart(FStatement->Column_TableName(column));
    if (!origin.empty()) origin += u'.';
    origin += QuoteOriginPart(FStatement->Column_OriginName(column));
    field->SetOrigin(origin);
  }
}

void TSQLite3Query::InternalInitFieldDefs() {
  FieldDefs().Clear();
  // Every open prepares afresh and stands on the first row.
  FStatement->Unprepare();
  FStatement->Prepare();
  BindQueryParams();
  FStatement->Step();

  FColumnCount = FStatement->Column_Count();
  FColumnsInfo.resize(static_cast<size_t>(FColumnCount));
  if (FColumnCount == 0) throw Exception(SNoColumns);
  GetColumnsInfo(*FStatement, FColumnsInfo);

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
    TFieldDef& def = FieldDefs().Add(name, type);
    if (size != 0) def.SetSize(size);
    try {
      ColumnInfoToFieldDef(info, def, BcdMapping());
    } catch (...) {
      FieldDefs().Delete(def.Index());
      throw;
    }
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

bool TSQLite3Query::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  const int index = ColumnOf(Field);
  if (index < 0) return false;
  TSQLite3Stmt& stmt = *FStatement;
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
    case ftInteger: case ftAutoInc: {
      const int32_t v = stmt.Column_Int(index);
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftLargeint: {
      const int64_t v = stmt.Column_Int64(index);
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftBoolean: {
      const uint16_t v = stmt.Column_Int(index) != 0 ? 0xFFFF : 0;
      std::memcpy(Buffer, &v, sizeof v);
      break;
    }
    case ftFloat: case ftCurrency: {
      const double v = stmt.Column_Double(index);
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
