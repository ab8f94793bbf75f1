// TSQLite3Importer: copies the records of a dataset into a table. The
// connection's import shortcuts that run one are the connection's own
// (qx_SQLite3Database.cpp).
#include "qx_SQLite3Importer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "db/Fields.h"
#include "qx_SQLite3DataSet.h"
#include "stream/Stream.h"
#include "text/CodePage.h"

namespace {

// --- names and option texts ---------------------------------------------------

// ASCII letters, digits and underscores, not starting with a digit.
bool IsPlainIdentifier(std::u16string_view name) {
  if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return false;
  for (char16_t c : name) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    if (!plain) return false;
  }
  return true;
}

bool IsBlank(char16_t c) { return c >= 1 && c <= u' '; }

// Splits a delimited text the way the framework's string lists read one:
// a part that starts with a double quote runs to the closing quote (a
// doubled quote inside stands for one). With Strict, only Delimiter
// separates; otherwise blanks separate too and runs of blanks around a
// delimiter count once. A delimiter at the very end leaves an empty part.
std::vector<UnicodeString> SplitDelimited(std::u16string_view text, char16_t delimiter, bool strict) {
  std::vector<UnicodeString> parts;
  size_t p = 0;
  const size_t n = text.size();
  if (!strict)
    while (p < n && IsBlank(text[p])) ++p;
  while (p < n) {
    UnicodeString part;
    if (text[p] == u'"') {
      ++p;
      while (p < n) {
        if (text[p] == u'"') {
          if (p + 1 < n && text[p + 1] == u'"') {
            part += u'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        part += text[p++];
      }
    } else {
      const size_t start = p;
      while (p < n && text[p] != delimiter && (strict || !IsBlank(text[p]))) ++p;
      part.assign(text.substr(start, p - start));
    }
    parts.push_back(std::move(part));
    if (!strict)
      while (p < n && IsBlank(text[p])) ++p;
    if (p < n && text[p] == delimiter) {
      if (p + 1 == n) parts.emplace_back();
      ++p;
      if (!strict)
        while (p < n && IsBlank(text[p])) ++p;
    }
  }
  return parts;
}

bool InKeyList(const std::vector<UnicodeString>& names, const UnicodeString& name) {
  for (const UnicodeString& n : names)
    if (SameFieldName(n, name)) return true;
  return false;
}

// Every carriage return without its line feed and every line feed without
// its carriage return becomes the pair.
UnicodeString UniformLineBreaks(UnicodeString text) {
  if (text.find_first_of(u"\r\n") == UnicodeString::npos) return text;
  UnicodeString result;
  result.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      result += u"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      result += u"\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

// --- field types -------------------------------------------------------------------

// How a non-null value of a field is bound.
enum class TBindKind {
  Refused, Text, WideText, Int, Int64, Boolean, Double, Currency, Bcd, Date, Time, DateTime, Graphic, Bytes,
};

TBindKind BindKindOf(TFieldType type, bool blobToMemo) {
  switch (type) {
    case ftString: case ftFixedChar: case ftMemo: case ftFmtMemo: case ftVariant: case ftGuid:
      return TBindKind::Text;
    case ftWideString: case ftFixedWideChar: case ftWideMemo: case ftOraInterval:
      return TBindKind::WideText;
    case ftSmallint: case ftByte: case ftInteger: case ftWord: case ftAutoInc:
      return TBindKind::Int;
    case ftLargeint: return TBindKind::Int64;
    case ftBoolean: return TBindKind::Boolean;
    case ftFloat: case ftSingle: return TBindKind::Double;
    case ftCurrency: return TBindKind::Currency;
    case ftBCD: case ftFMTBcd: return TBindKind::Bcd;
    case ftDate: return TBindKind::Date;
    case ftTime: return TBindKind::Time;
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: return TBindKind::DateTime;
    case ftGraphic: case ftTypedBinary: return TBindKind::Graphic;
    case ftBytes: case ftVarBytes: case ftBlob: case ftParadoxOle: case ftDBaseOle: case ftCursor: case ftADT:
    case ftArray: case ftReference: case ftDataSet: case ftOraBlob: case ftOraClob: case ftInterface:
    case ftIDispatch:
      return blobToMemo ? TBindKind::Text : TBindKind::Bytes;
    default:
      // ftUnknown, ftLongWord, ftShortint, ftExtended, ftConnection,
      // ftParams, ftStream, ftTimeStampOffset, ftObject.
      return TBindKind::Refused;
  }
}

UnicodeString Sized(const char16_t* type, int size) { return type + (u"(" + IntToStr(size) + u")"); }

// The engine's freeing routine for the blob buffers handed over by binds.
void FreeBlobBuffer(void* buffer) { std::free(buffer); }

// The 8-byte header in front of the bytes of a graphic field: a 16-bit 1,
// a 16-bit 0x0100 and a 32-bit count of the bytes that follow, all
// little-endian.
bool IsGraphicHeader(const uint8_t* h, int64_t streamSize) {
  const uint32_t count = static_cast<uint32_t>(h[4]) | static_cast<uint32_t>(h[5]) << 8 |
                         static_cast<uint32_t>(h[6]) << 16 | static_cast<uint32_t>(h[7]) << 24;
  return h[0] == 1 && h[1] == 0 && h[2] == 0 && h[3] == 1 && static_cast<int64_t>(count) == streamSize - 8;
}

}  // namespace

// --- construction and links --------------------------------------------------------------

TSQLite3Importer::TSQLite3Importer(TComponent* AOwner) : TComponent(AOwner) {
  if (FDatabase == nullptr) {
    if (TSQLite3Database* db = FindDefaultDatabase(this)) SetDatabase(db);
  }
}

void TSQLite3Importer::SetDatabase(TSQLite3Database* Value) {
  if (Value == FDatabase) return;
  if (FDatabase != nullptr) RemoveFreeNotification(FDatabase);
  FDatabase = Value;
  if (FDatabase != nullptr) FreeNotification(FDatabase);
}

void TSQLite3Importer::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet != nullptr) RemoveFreeNotification(FDataSet);
  FDataSet = Value;
  if (FDataSet != nullptr) FreeNotification(FDataSet);
}

void TSQLite3Importer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDatabase) FDatabase = nullptr;
  if (AComponent == FDataSet) FDataSet = nullptr;
}

void TSQLite3Importer::DoStateChange(TSQLite3ImporterState State) {
  if (OnStateChange) OnStateChange(this, State);
}

void TSQLite3Importer::CreateIndexes() { DoStateChange(isCreateIndex); }

// --- options and names -----------------------------------------------------------------

void TSQLite3Importer::SetOptions(const UnicodeString& ImportOptions) {
  if (ImportOptions.empty()) return;
  for (const UnicodeString& part : SplitDelimited(ImportOptions, u' ', true)) {
    const UnicodeString word = Trim(part);
    if (SameTextAscii(word, u"BlobToMemo")) {
      FBlobToMemo = true;
    } else if (SameTextAscii(word, u"IgnoreRequired")) {
      FIgnoreRequired = true;
    } else if (SameTextAscii(word, u"TimeStampToDateTime")) {
      FTimeStampToDateTime = true;
    } else if (SameTextAscii(word, u"QuotedNames")) {
      FQuotedNames = true;
    } else if (LowerCaseAscii(part).find(u"collate") != UnicodeString::npos) {
      const size_t colon = part.find(u':');
      FCollate = colon == UnicodeString::npos ? part : part.substr(colon + 1);
    }
  }
}

UnicodeString TSQLite3Importer::QuoteName(const UnicodeString& Name) const {
  if (!FQuotedNames && IsPlainIdentifier(Name)) return Name;
  UnicodeString quoted = u"\"";
  for (char16_t c : Name) {
    quoted += c;
    if (c == u'"') quoted += c;
  }
  return quoted + u'"';
}

// --- the table -------------------------------------------------------------------------

UnicodeString TSQLite3Importer::CreateTableSql() {
  if (FDataSet == nullptr) throw Exception(SMissingDataSet);
  const TFields& fields = FDataSet->Fields();
  if (fields.Count() == 0) throw Exception(SDataSetHasNoFields);

  const UnicodeString collation = FCollate.empty() ? UnicodeString() : u"collate " + FCollate;
  UnicodeString keyText = FPrimaryKey;
  for (char16_t& c : keyText)
    if (c == u';') c = u',';
  std::vector<UnicodeString> keys;
  if (!keyText.empty()) keys = SplitDelimited(keyText, u',', false);

  UnicodeString sql = u"create table " + QuoteName(FTableName) + u" (";
  for (int i = 0; i < fields.Count(); ++i) {
    const TField* field = fields[i];
    if (field->FieldKind() != fkData || SameTextAscii(field->FieldName(), u"rowid")) continue;
    // A text type carries the collation unless it is a key column.
    auto text = [&](const char16_t* type) {
      UnicodeString declared = Sized(type, field->Size());
      if (!InKeyList(keys, field->FieldName())) declared += u" " + collation;
      return declared;
    };
    const auto blobOrMemo = [&] { return UnicodeString(FBlobToMemo ? u"text" : u"blob"); };
    UnicodeString type;
    switch (field->DataType()) {
      case ftUnknown: break;
      case ftString: type = text(u"varchar"); break;
      case ftFixedChar: type = text(u"char"); break;
      case ftWideString: type = text(u"widevarchar"); break;
      case ftFixedWideChar: type = text(u"widechar"); break;
      case ftMemo: case ftFmtMemo: case ftVariant: case ftGuid: case ftOraInterval: type = u"text"; break;
      case ftWideMemo: type = u"widetext"; break;
      case ftSmallint: case ftByte: type = u"smallint"; break;
      case ftInteger: case ftWord: type = u"integer"; break;
      case ftAutoInc:
        type = u"integer primary key autoincrement";
        keys.clear();
        break;
      case ftLargeint: type = u"largeint"; break;
      case ftBoolean: type = u"boolean"; break;
      case ftFloat: case ftSingle: type = u"real"; break;
      case ftCurrency: type = u"currency"; break;
      case ftBCD: case ftFMTBcd:
        if (FBcdToFloat) type = u"float";
        else if (field->Size() >= 1)
          type = u"decimal(" + IntToStr(field->Precision()) + u"," + IntToStr(field->Size()) + u")";
        else if (field->Precision() < 6) type = u"smallint";
        else if (field->Precision() < 11) type = u"integer";
        else type = u"largeint";
        break;
      case ftDate: type = u"date"; break;
      case ftTime: type = u"time"; break;
      case ftDateTime: type = u"datetime"; break;
      case ftTimeStamp: case ftOraTimeStamp: type = FTimeStampToDateTime ? u"datetime" : u"timestamp"; break;
      default:
        if (BindKindOf(field->DataType(), false) == TBindKind::Refused)
          AssertionFailed(u"SQLiteImporter.CreateTableSql: Unsupported DataType (" +
                              FieldTypeName(field->DataType()) + u")",
                          __FILE__, __LINE__);
        type = blobOrMemo();
        break;
    }
    if (type.empty()) continue;
    sql += u"\r\n  " + QuoteName(field->FieldName()) + u" " + type;
    if (field->Required() && !FIgnoreRequired) sql += u" not null";
    if (!field->ImportedConstraint().empty()) sql += u" check(" + field->ImportedConstraint() + u")";
    sql += u",";
  }
  sql.pop_back();
  if (!keys.empty()) {
    sql += u",\r\n  primary key (";
    for (size_t i = 0; i < keys.size(); ++i) sql += (i > 0 ? u"," : u"") + QuoteName(keys[i]);
    sql += u")";
  }
  return sql + u");";
}

void TSQLite3Importer::CreateTable() {
  if (FDatabase == nullptr) throw Exception(SMissingDatabase);
  if (!FDatabase->Connected()) FDatabase->Open();
  DoStateChange(isCreateTable);
  // The text first: a dataset that cannot describe its table leaves the
  // old table in place.
  const UnicodeString sql = CreateTableSql();
  FDatabase->Execute(u"drop table if exists " + QuoteName(FTableName));
  FDatabase->Execute(sql);
}

// --- the import ----------------------------------------------------------------------

void TSQLite3Importer::RememberState() {
  FDatabaseConnected = FDatabase->Connected();
  FDataSetActive = FDataSet->Active();
  FDataSetControlsDisabled = FDataSet->ControlsDisabled();
}

void TSQLite3Importer::BeginImport() {
  if (FDatabase == nullptr) throw Exception(SMissingDatabase);
  if (FDataSet == nullptr) throw Exception(SMissingDataSet);
  // Taken before the first event as well, so that a failing handler does
  // not leave EndImport with the state of an earlier import.
  FDatasetBookmark.clear();
  RememberState();
  DoStateChange(isBeginImport);
  RememberState();
  FDatabase->SetWaitCursor(true);
  if (!FDatabaseConnected) FDatabase->Open();
  if (!FDataSetControlsDisabled) FDataSet->DisableControls();
  if (!FDataSetActive) FDataSet->Open();
  try {
    FDatasetBookmark = FDataSet->GetBookmark();
  } catch (const std::exception&) {
    // A forward-only dataset has no bookmarks.
    FDatasetBookmark.clear();
  }
  FDataSet->CheckBrowseMode();
  try {
    FDataSet->UpdateCursorPos();
  } catch (const std::exception&) {
  }
  FDatabase->StartTransaction(tbDeferred);
}

namespace {

// One field of the insert, with how its values are bound.
struct TImportedField {
  TField* Field;
  TBindKind Kind;
  bool Blob;        // IsBlob: memo texts get uniform line breaks
  bool AnsiBuffer;  // an 8-bit string field, read from its buffer
};

// Whether the field keeps its text as 8-bit code-page bytes in its record
// buffer (a string field that is no memo and no wide string).
bool HasAnsiBuffer(TField* field, TBindKind kind) {
  return kind == TBindKind::Text && !field->IsBlob() && dynamic_cast<TStringField*>(field) != nullptr &&
         dynamic_cast<TWideStringField*>(field) == nullptr;
}

// Binds an 8-bit string field from one read of its buffer. ASCII content,
// the usual case, is bound as it is: it reads the same in the code page and
// in UTF-8, so decoding it to UTF-16 and encoding it again would give the
// same bytes. Other content is decoded as AsString does. False when the
// value is null.
bool BindAnsiString(TSQLite3Stmt& stmt, int index, TField* field) {
  char small[256];
  std::vector<char> large;
  const size_t size = static_cast<size_t>(field->DataSize());
  char* buffer = small;
  if (size > sizeof small) {
    large.resize(size);
    buffer = large.data();
  }
  if (!field->GetData(buffer)) return false;
  const std::string_view bytes(buffer, strnlen(buffer, size));
  if (AnsiIsAscii(bytes)) stmt.Bind_Utf8(index, bytes);
  else stmt.Bind_Str(index, AnsiDecode(bytes));
  return true;
}

// Reads a blob field's whole content (for graphic fields without the
// header) into a block that the engine frees, and binds it.
void BindBytes(TSQLite3Stmt& stmt, int index, TDataSet& dataSet, TField* field, bool graphic) {
  std::unique_ptr<TStream> stream = dataSet.CreateBlobStream(field, bmRead);
  int64_t size = stream->Size();
  stream->SetPosition(0);
  if (graphic) {
    uint8_t header[8];
    if (size >= 8 && stream->Read(header, 8) == 8 && IsGraphicHeader(header, size)) size -= 8;
    else stream->SetPosition(0);
  }
  if (size > INT_MAX)
    throw Exception(u"Field '" + field->FieldName() + u"' holds more bytes than a blob can take");
  // One byte at least: an empty value stays an empty blob, not NULL.
  void* buffer = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
  if (buffer == nullptr) throw EOutOfMemory(SOutOfMemory);
  try {
    if (size > 0) stream->ReadBuffer(buffer, size);
  } catch (...) {
    std::free(buffer);
    throw;
  }
  stmt.Bind_Blob(index, buffer, static_cast<int>(size), FreeBlobBuffer);
}

// Reads a value of an integer, boolean, float or date field in one call,
// null-ness included, in the framework's buffer format of its data type
// (see Fields.h), as a T; the result is what the field's variant converts
// to. False when the value is null.
template <typename T, typename Result>
bool ReadAs(TField* field, Result& result, bool nativeFormat = true) {
  T value{};
  if (!field->GetData(&value, nativeFormat)) return false;
  result = static_cast<Result>(value);
  return true;
}

bool ReadInteger(TField* field, int64_t& value) {
  switch (field->DataType()) {
    case ftSmallint: return ReadAs<int16_t>(field, value);
    case ftWord: return ReadAs<uint16_t>(field, value);
    case ftByte: return ReadAs<uint8_t>(field, value);
    case ftLargeint: return ReadAs<int64_t>(field, value);
    default: return ReadAs<int32_t>(field, value);
  }
}

// Binds the current value of an imported field; false when it is null (the
// caller binds NULL then).
bool BindValue(TSQLite3Stmt& stmt, int index, TDataSet& dataSet, const TImportedField& f) {
  TField* field = f.Field;
  int64_t integer = 0;
  double number = 0;
  switch (f.Kind) {
    case TBindKind::Text:
      if (f.AnsiBuffer) return BindAnsiString(stmt, index, field);
      break;
    case TBindKind::Int:
      if (!ReadInteger(field, integer)) return false;
      stmt.Bind_Int(index, static_cast<int32_t>(integer));
      return true;
    case TBindKind::Int64:
      if (!ReadInteger(field, integer)) return false;
      stmt.Bind_Int64(index, integer);
      return true;
    case TBindKind::Boolean:
      if (!ReadAs<uint16_t>(field, number)) return false;
      stmt.Bind_Int(index, number != 0 ? 1 : 0);
      return true;
    case TBindKind::Double:
      if (!(field->DataType() == ftSingle ? ReadAs<float>(field, number) : ReadAs<double>(field, number)))
        return false;
      stmt.Bind_Double(index, number);
      return true;
    case TBindKind::Date:
    case TBindKind::Time:
    case TBindKind::DateTime:
      // The plain format of the date and time kinds is the date-time number;
      // time stamps have a record of their own and are read as fields.
      if (field->DataType() == ftTimeStamp || field->DataType() == ftOraTimeStamp) {
        if (field->IsNull()) return false;
        number = field->AsDateTime();
      } else if (!ReadAs<double>(field, number, false)) {
        return false;
      }
      if (f.Kind == TBindKind::Date) stmt.Bind_Date(index, number);
      else if (f.Kind == TBindKind::Time) stmt.Bind_Time(index, number);
      else stmt.Bind_DateTime(index, number);
      return true;
    default:
      break;
  }
  if (field->IsNull()) return false;
  switch (f.Kind) {
    case TBindKind::Text:
      stmt.Bind_Str(index, f.Blob ? UniformLineBreaks(field->AsString()) : field->AsString());
      break;
    case TBindKind::WideText:
      stmt.Bind_Str(index, f.Blob ? UniformLineBreaks(field->AsWideString()) : field->AsWideString());
      break;
    // Currency and BCD values go through the variant, which rounds a
    // currency to four decimals and keeps a whole BCD exact.
    case TBindKind::Currency: stmt.Bind_Double(index, field->AsVariant().AsDouble()); break;
    case TBindKind::Bcd:
      if (field->Size() == 0) stmt.Bind_Int64(index, field->AsVariant().AsInt64());
      else stmt.Bind_Double(index, field->AsVariant().AsDouble());
      break;
    case TBindKind::Graphic: BindBytes(stmt, index, dataSet, field, true); break;
    case TBindKind::Bytes: BindBytes(stmt, index, dataSet, field, false); break;
    default: break;
  }
  return true;
}

}  // namespace

int32_t TSQLite3Importer::ImportData() {
  if (FDatabase == nullptr) throw Exception(SMissingDatabase);
  if (FDataSet == nullptr) throw Exception(SMissingDataSet);
  DoStateChange(isInsert);
  int32_t count = 0;

  // The table's columns decide which fields are imported.
  TSQLite3Stmt stmt(FDatabase);
  stmt.SetSql(u"select * from " + QuoteName(FTableName));
  stmt.Prepare();
  std::vector<TImportedField> imported;
  UnicodeString columns, values;
  const TFields& fields = FDataSet->Fields();
  for (int i = 0; i < fields.Count(); ++i) {
    TField* field = fields[i];
    if (field->FieldKind() != fkData) continue;
    const TBindKind kind = BindKindOf(field->DataType(), FBlobToMemo);
    if (kind == TBindKind::Refused)
      AssertionFailed(u"SQLiteImporter.CreateInsertSQL: Unsupported DataType " + FieldTypeName(field->DataType()),
                      __FILE__, __LINE__);
    if (stmt.Column_IndexByName(field->FieldName()) < 0) continue;
    imported.push_back({field, kind, field->IsBlob(), HasAnsiBuffer(field, kind)});
    if (!columns.empty()) columns += u",";
    columns += QuoteName(field->FieldName());
    values += imported.size() == 1 ? u"?" : u", ?";
  }
  stmt.Unprepare();
  stmt.SetSql(u"insert into " + QuoteName(FTableName) + u" (" + columns + u") values (" + values + u")");
  stmt.Prepare();
  if (OnStmtPrepared) OnStmtPrepared(&stmt);

  while (!FDataSet->Eof()) {
    for (size_t k = 0; k < imported.size(); ++k) {
      const int index = static_cast<int>(k) + 1;
      if (!BindValue(stmt, index, *FDataSet, imported[k])) stmt.Bind_Null(index);
    }
    bool allow = true;
    if (OnBeforeInsert) OnBeforeInsert(FDataSet, &stmt, allow);
    if (allow) stmt.StepAndReset();
    else stmt.Reset();
    ++count;
    if (FProcessMessages) Application::ProcessMessages();
    if (OnProgress) OnProgress(this, count);
    FDataSet->Next();
  }
  return count;
}

void TSQLite3Importer::EndImport(bool DoCommit) {
  // Every step runs, also when an earlier one fails, so that nothing stays
  // changed; the first failure passes on at the end.
  std::exception_ptr failure;
  auto guarded = [&failure](auto step) {
    try {
      step();
    } catch (...) {
      if (failure == nullptr) failure = std::current_exception();
    }
  };
  guarded([&] { DoStateChange(IsEndImport); });
  if (FDatabase != nullptr) {
    guarded([&] {
      if (!FDatabase->InTransaction()) return;
      if (DoCommit) FDatabase->Commit();
      else FDatabase->Rollback();
    });
  }
  if (FDataSet != nullptr) {
    if (!FDatasetBookmark.empty()) {
      try {
        FDataSet->GotoBookmark(FDatasetBookmark);
      } catch (const std::exception&) {
      }
      try {
        FDataSet->FreeBookmark(FDatasetBookmark);
      } catch (const std::exception&) {
      }
      FDatasetBookmark.clear();
    }
    if (!FDataSetActive) guarded([&] { FDataSet->Close(); });
    if (!FDataSetControlsDisabled) guarded([&] { FDataSet->EnableControls(); });
  }
  if (FDatabase != nullptr) {
    if (!FDatabaseConnected) guarded([&] { FDatabase->Close(); });
    guarded([&] { FDatabase->SetWaitCursor(false); });
  }
  if (failure != nullptr) std::rethrow_exception(failure);
}

int32_t TSQLite3Importer::Execute(bool DoCreateTable) {
  if (FDatabase == nullptr) throw Exception(SMissingDatabase);
  if (FDataSet == nullptr) throw Exception(SMissingDataSet);
  if (FTableName.empty()) throw Exception(STableNameMissing);
  int32_t count = 0;
  try {
    BeginImport();
    if (DoCreateTable) CreateTable();
    count = ImportData();
    CreateIndexes();
    EndImport(true);
  } catch (...) {
    // The original failure is what the caller hears of.
    try {
      EndImport(false);
    } catch (...) {
    }
    throw;
  }
  return count;
}
