/*
 * Keeps typed records in memory and serves them through the framework's virtual methods. Opening
 * turns the field definitions into slots, and a record is one byte block laid out by those slots,
 * with blobs and variants held beside it. The framework's buffers carry just a position and a
 * flag, so reads go from the active buffer to the record list, or to the edit record while editing
 * or inserting. Changes are made in that edit record and reach the list on post; a cancel drops
 * it. Positions shift with inserts and deletes, so bookmarks hold record ids instead.
 */
#include "db/ClientDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/DBConsts.h"
#include "db/DatabaseError.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "stream/Stream.h"
#include "value/Bcd.h"
#include "value/DateTime.h"

namespace {

constexpr const char16_t* SNoFieldDefs = u"Cannot open a dataset without field definitions";
constexpr const char16_t* SRecordNotFound = u"Record not found";
constexpr const char16_t* SReadOnlyBlob = u"Cannot write to a read-only stream";

// What a record buffer of the framework holds: the position of the record
// and its bookmark flag.
struct TBufferInfo {
  // Zero-based place in FRecords; -1 until a record has been read into the buffer.
  int64_t Index;
  int32_t Flag;
};

TBufferInfo& Info(TRecordBuffer buffer) { return *reinterpret_cast<TBufferInfo*>(buffer); }

// A read-only view of a stored blob.
class TReadBlobStream : public TCustomMemoryStream {
 public:
  explicit TReadBlobStream(const std::string* content) {
    if (content != nullptr) SetPointer(content->data(), static_cast<int64_t>(content->size()));
  }
  int64_t Write(const void*, int64_t) override { throw EStreamError(SReadOnlyBlob); }
};

// Native date and time formats of the fields, to and from the date-time
// number that the records hold.
TDateTime MSecsToDateTime(double msecs) {
  // Rounding down keeps the time part within a day for negative input too: -1 ms gives day -1 and
  // 86399999 ms, where a cut towards zero would give day 0 and -1 ms.
  const double days = std::floor(msecs / MSecsPerDay);
  const TTimeStamp ts{static_cast<int32_t>(msecs - days * MSecsPerDay), static_cast<int32_t>(days)};
  return TimeStampToDateTime(ts);
}

}  // namespace

// Collects the written bytes and stores them into the record being edited
// when it is freed.
class TClientDataSet::TWriteBlobStream : public TMemoryStream {
 public:
  TWriteBlobStream(TClientDataSet* dataSet, TField* field, const std::string* content)
      : FDataSet(dataSet), FField(field) {
    if (content != nullptr) Take(*content);
  }
  // A stream freed after the edit ended stores nothing. A listener that
  // raises on the change notice cannot pass its error out of a destructor;
  // the content is stored all the same.
  ~TWriteBlobStream() override {
    // StoreBlob goes through EditRecord, which raises outside edit and insert, and an error
    // leaving a destructor would end the program.
    const TDataSetState state = FDataSet->State();
    if (state != dsEdit && state != dsInsert) return;
    FDataSet->StoreBlob(FField, std::move(FData));
    try {
      // The notice also sets FModified in TDataSet; without it CheckBrowseMode would cancel a
      // record in which this blob is the one change.
      FDataSet->DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(FField));
    } catch (...) {
    }
  }

 private:
  // Not owned, but used by the destructor: the stream has to be freed before the dataset or the
  // field.
  TClientDataSet* FDataSet;
  TField* FField;
};

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// The close must happen here, while virtual calls still reach this class; in the base destructor
// they no longer would. Destroying comes first so that BeforeClose and AfterClose stay silent.
TClientDataSet::~TClientDataSet() {
  Destroying();
  Close();
}

// --- structure ---------------------------------------------------------------

void TClientDataSet::InternalInitFieldDefs() {
  if (FieldDefs().Count() > 0) return;
  for (int i = 0; i < Fields().Count(); ++i) {
    const TField* field = Fields()[i];
    if (field->FieldKind() != fkData) continue;
    TFieldDef& def = FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    def.SetPrecision(field->Precision());
  }
}

// Gives each definition a slot by adding up sizes: first one null flag byte per definition, then
// the values without padding. For an ftInteger, an ftString of size 10 and an ftFloat the flags
// take bytes 0 to 2, the values start at 3, 7 and 18, and FDataSize is 26. Such offsets may be
// unaligned, so values are moved with memcpy. Slots hold no names, so reopening after a mere
// rename keeps the records.
void TClientDataSet::BuildLayout() {
  std::vector<TSlot> slots;
  size_t offset = static_cast<size_t>(FieldDefs().Count());  // the null flags
  int blobs = 0, variants = 0;
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    const TFieldDef& def = FieldDefs()[i];
    const int size = std::max(def.Size(), 0);
    TSlot slot{def.DataType(), TSlotKind::Fixed, 0, 0, -1};
    switch (def.DataType()) {
      case ftString: case ftFixedChar: case ftGuid:
        slot.Kind = TSlotKind::Ansi; slot.Size = size + 1; break;
      case ftWideString: case ftFixedWideChar: case ftOraInterval:
        slot.Kind = TSlotKind::Wide; slot.Size = (size + 1) * 2; break;
      case ftShortint: case ftByte: slot.Size = 1; break;
      case ftSmallint: case ftWord: case ftBoolean: slot.Size = 2; break;
      case ftInteger: case ftAutoInc: case ftLongWord: case ftSingle: slot.Size = 4; break;
      case ftLargeint: case ftFloat: case ftCurrency: case ftExtended: slot.Size = 8; break;
      case ftBCD: case ftFMTBcd: slot.Size = static_cast<int>(sizeof(TBcd)); break;
      case ftTimeStamp: case ftOraTimeStamp: slot.Size = static_cast<int>(sizeof(TSQLTimeStamp)); break;
      case ftDate: case ftTime: case ftDateTime:
        slot.Kind = TSlotKind::DateTime; slot.Size = static_cast<int>(sizeof(TDateTime)); break;
      case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
      case ftTypedBinary: case ftBytes: case ftVarBytes: case ftOraBlob: case ftOraClob: case ftWideMemo:
      case ftADT: case ftArray: case ftReference: case ftDataSet: case ftCursor: case ftInterface:
      case ftIDispatch:
        // A blob takes no bytes in the fixed part; Extra counts blobs separately, so the second
        // one gets 1 whatever stands between them.
        slot.Kind = TSlotKind::Blob; slot.Extra = blobs++; break;
      case ftVariant:
        slot.Kind = TSlotKind::Variant; slot.Extra = variants++; break;
      default:
        // Kinds without a value format: only whether a value is set.
        slot.Kind = TSlotKind::None; break;
    }
    slot.Offset = offset;
    offset += static_cast<size_t>(slot.Size);
    slots.push_back(slot);
  }
  // Records of another structure cannot be read any more.
  if (slots != FSlots) FRecords.clear();
  FSlots = std::move(slots);
  FDataSize = offset;
  FBlobCount = blobs;
  FVariantCount = variants;
}

// The Id stays 0 until InternalPost gives one. Extra stays null when the layout has neither blobs
// nor variants.
TClientDataSet::TRecord TClientDataSet::NewRecord() const {
  TRecord record;
  record.Data = std::make_unique<uint8_t[]>(FDataSize);  // zeroed: every value null
  if (FBlobCount > 0 || FVariantCount > 0) {
    record.Extra = std::make_unique<TRecordExtra>();
    record.Extra->Blobs.resize(static_cast<size_t>(FBlobCount));
    record.Extra->Variants.resize(static_cast<size_t>(FVariantCount));
  }
  return record;
}

// A deep copy, so edits leave the stored record untouched until post. The Id goes along, which
// keeps bookmarks valid after the edit. Source must have the present layout, as FDataSize bytes
// are read from it.
TClientDataSet::TRecord TClientDataSet::CopyRecord(const TRecord& Source) const {
  TRecord record;
  record.Id = Source.Id;
  record.Data = std::make_unique<uint8_t[]>(FDataSize);
  std::memcpy(record.Data.get(), Source.Data.get(), FDataSize);
  if (Source.Extra != nullptr) record.Extra = std::make_unique<TRecordExtra>(*Source.Extra);
  return record;
}

// --- opening and closing --------------------------------------------------------

void TClientDataSet::CreateDataSet() {
  // FNextId is not reset here, so bookmarks from before match no new record.
  CheckInactive();
  FRecords.clear();
  Open();
}

// The order matters: the layout needs the definitions, default fields are made from them, and
// binding needs both definitions and fields. The cursor starts before the first record, so the
// first gmNext read gives index 0.
void TClientDataSet::InternalOpen() {
  InternalInitFieldDefs();
  if (FieldDefs().Count() == 0) DatabaseError(SNoFieldDefs, this);
  BuildLayout();
  if (Fields().Count() == 0) CreateFields();
  BindFields(true);
  FCursor = -1;
  FCursorOpen = true;
}

// Leaves FRecords alone, so the data outlive the close. It also runs after a failed InternalOpen
// and must cope with a half-open state.
void TClientDataSet::InternalClose() {
  FCursorOpen = false;
  FEditRecord = TRecord();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
}

void TClientDataSet::EmptyDataSet() {
  if (!Active()) {
    FRecords.clear();
    return;
  }
  // A pending edit or insert is dropped first, since its FEditIndex would refer to records that
  // are gone.
  Cancel();
  FRecords.clear();
  FCursor = -1;
  FetchFirstRecord();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

// --- records and positions ----------------------------------------------------------

TRecordBuffer TClientDataSet::AllocRecordBuffer() {
  auto* buffer = new uint8_t[sizeof(TBufferInfo)];
  Info(buffer) = TBufferInfo{-1, bfCurrent};
  return buffer;
}

void TClientDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

// Moves the cursor and notes where it landed; when there is no record, the buffer is left as it
// was.
TGetResult TClientDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool) {
  const TGetResult result = MoveListCursor(FCursor, static_cast<int64_t>(FRecords.size()), GetMode);
  if (result != grOK) return result;
  Info(Buffer) = TBufferInfo{FCursor, bfCurrent};
  return grOK;
}

void TClientDataSet::InternalSetToRecord(TRecordBuffer Buffer) { FCursor = Info(Buffer).Index; }

TBookmarkFlag TClientDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(Info(Buffer).Flag);
}

void TClientDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Info(Buffer).Flag = Value; }

void TClientDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) {
  const int64_t index = Info(Buffer).Index;
  if (index < 0 || index >= static_cast<int64_t>(FRecords.size())) return;
  const int64_t id = FRecords[static_cast<size_t>(index)].Id;
  Data.resize(sizeof id);
  std::memcpy(Data.data(), &id, sizeof id);
}

// Searches from the start, so the cost grows with the record count. Ids are not reused, so a
// deleted record's bookmark gives -1 rather than another record.
int64_t TClientDataSet::IndexOfBookmark(const TBookmark& Bookmark) const {
  if (Bookmark.size() != sizeof(int64_t)) return -1;
  int64_t id = 0;
  std::memcpy(&id, Bookmark.data(), sizeof id);
  for (size_t i = 0; i < FRecords.size(); ++i)
    if (FRecords[i].Id == id) return static_cast<int64_t>(i);
  return -1;
}

void TClientDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  const int64_t index = IndexOfBookmark(Bookmark);
  if (index < 0) DatabaseError(SRecordNotFound, this);
  FCursor = index;
}

bool TClientDataSet::BookmarkValid(const TBookmark& Bookmark) { return IndexOfBookmark(Bookmark) >= 0; }

// A bookmark without a record has index -1 and so sorts before the valid ones; two of them compare
// as equal.
int TClientDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  const int64_t a = IndexOfBookmark(Bookmark1), b = IndexOfBookmark(Bookmark2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

int TClientDataSet::RecNo() const {
  if (State() != dsBrowse && State() != dsEdit) return -1;
  if (IsEmpty()) return -1;
  return static_cast<int>(Info(ActiveBuffer()).Index) + 1;
}

void TClientDataSet::SetRecNo(int Value) {
  // May post or cancel an insert, which changes the count, so the range test comes after it.
  CheckBrowseMode();
  if (Value < 1 || Value > RecordCount()) return;
  const int current = RecNo();
  if (current < 1) {
    First();
    MoveBy(Value - 1);
  } else {
    MoveBy(Value - current);
  }
}

// --- changes ---------------------------------------------------------------------------

void TClientDataSet::InternalEdit() {
  // Remembers where the changed copy goes back on post.
  FEditIndex = FCursor;
  FEditRecord = CopyRecord(FRecords.at(static_cast<size_t>(FEditIndex)));
}

// FCursor can be -1 or the record count here. With 3 records, -1 becomes 0, and 3 stays 3, one
// past the last, which the insert on post accepts.
void TClientDataSet::InternalInsert() {
  // Before the active record; at the end after Append or on an empty set.
  FEditIndex = std::clamp<int64_t>(FCursor, 0, static_cast<int64_t>(FRecords.size()));
}

// Relies on InternalInsert having set FEditIndex. The buffer takes the place the record will have,
// though the list does not hold it yet.
void TClientDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  FEditRecord = NewRecord();
  Info(Buffer).Index = FEditIndex;
}

// Runs while the state is still dsInsert or dsEdit, as Post changes it afterwards. An insert gets
// its Id here, so a cancelled one uses up none; an edit keeps the Id of its copy. The cursor ends
// on the record for Resync to read again.
void TClientDataSet::InternalPost() {
  if (State() == dsInsert) {
    FEditRecord.Id = FNextId++;
    FRecords.insert(FRecords.begin() + FEditIndex, std::move(FEditRecord));
  } else {
    FRecords.at(static_cast<size_t>(FEditIndex)) = std::move(FEditRecord);
  }
  FCursor = FEditIndex;
  FEditRecord = TRecord();
}

void TClientDataSet::InternalCancel() { FEditRecord = TRecord(); }

// The cursor keeps its index, which now names the following record. After deleting index 2 of 3 it
// is 2 with 2 records left, so Resync finds nothing there or further on and steps back to index 1.
void TClientDataSet::InternalDelete() {
  if (FCursor < 0 || FCursor >= static_cast<int64_t>(FRecords.size())) return;
  FRecords.erase(FRecords.begin() + FCursor);
}

// --- values --------------------------------------------------------------------------

const TClientDataSet::TSlot* TClientDataSet::SlotOf(const TField* Field) const {
  // Field numbers are 1-based places among the definitions; 0 means unbound and -1 not a data
  // field, and both give null.
  const int no = Field->FieldNo();
  if (no < 1 || no > static_cast<int>(FSlots.size())) return nullptr;
  return &FSlots[static_cast<size_t>(no - 1)];
}

const TClientDataSet::TRecord* TClientDataSet::CurrentRecord() const {
  const TDataSetState state = State();
  if (state == dsEdit || state == dsInsert) return &FEditRecord;
  if (IsEmpty()) return nullptr;
  const size_t index = static_cast<size_t>(Info(ActiveBuffer()).Index);  // -1 wraps to a huge index
  return index < FRecords.size() ? &FRecords[index] : nullptr;
}

TClientDataSet::TRecord& TClientDataSet::EditRecord() {
  if (State() != dsEdit && State() != dsInsert) DatabaseError(SNotEditing, this);
  return FEditRecord;
}

bool TClientDataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  // Every field of every record passes here: the checks are kept short.
  const size_t index = static_cast<size_t>(Field->FieldNo() - 1);  // below 1 wraps to a huge index
  if (index >= FSlots.size()) return false;
  const TRecord* record = CurrentRecord();
  // Data is null between InternalPost or InternalCancel and the change of state, when the fields
  // still look at the emptied edit record; they read as null then.
  if (record == nullptr || record->Data == nullptr || record->Data[index] == 0) return false;
  // Without a buffer the call merely asks whether there is a value.
  if (Buffer == nullptr) return true;
  const TSlot* slot = &FSlots[index];
  const uint8_t* value = record->Data.get() + slot->Offset;
  switch (slot->Kind) {
    case TSlotKind::Fixed:
      switch (slot->Size) {
        case 4: std::memcpy(Buffer, value, 4); break;
        case 8: std::memcpy(Buffer, value, 8); break;
        default: std::memcpy(Buffer, value, static_cast<size_t>(slot->Size)); break;
      }
      break;
    case TSlotKind::Ansi:
    case TSlotKind::Wide:
      // Copies the whole slot, terminator included, so the buffer needs room for slot->Size bytes:
      // 11 for an ftString of size 10.
      std::memcpy(Buffer, value, static_cast<size_t>(slot->Size));
      break;
    case TSlotKind::DateTime: {
      // Native callers get a double of milliseconds for ftDateTime, a day number for ftDate and
      // milliseconds since midnight for ftTime, where 06:00 is 21600000.
      TDateTime v = 0;
      std::memcpy(&v, value, sizeof v);
      if (!NativeFormat) {
        std::memcpy(Buffer, &v, sizeof v);
      } else if (slot->DataType == ftDateTime) {
        const double msecs = TimeStampToMSecs(DateTimeToTimeStamp(v));
        std::memcpy(Buffer, &msecs, sizeof msecs);
      } else {
        const TTimeStamp ts = DateTimeToTimeStamp(v);
        const int32_t part = slot->DataType == ftDate ? ts.Date : ts.Time;
        std::memcpy(Buffer, &part, sizeof part);
      }
      break;
    }
    case TSlotKind::Variant:
      *static_cast<Variant*>(Buffer) = record->Extra->Variants[static_cast<size_t>(slot->Extra)];
      break;
    case TSlotKind::Blob:
    case TSlotKind::None:
      break;
  }
  return true;
}

void TClientDataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  const TSlot* slot = SlotOf(Field);
  if (slot == nullptr) DatabaseErrorFmt(SFieldReadOnly, {Field->FieldName()}, this);
  TRecord& record = EditRecord();
  const size_t index = static_cast<size_t>(Field->FieldNo() - 1);
  uint8_t* value = record.Data.get() + slot->Offset;
  // Clearing the slot first gives text its terminator and removes the tail of a longer old value,
  // as the text copies below write no zero.
  std::memset(value, 0, static_cast<size_t>(slot->Size));
  if (slot->Kind == TSlotKind::Blob) record.Extra->Blobs[static_cast<size_t>(slot->Extra)].clear();
  if (slot->Kind == TSlotKind::Variant) record.Extra->Variants[static_cast<size_t>(slot->Extra)] = Variant();
  record.Data[index] = Buffer != nullptr ? 1 : 0;
  if (Buffer == nullptr) return;

  switch (slot->Kind) {
    case TSlotKind::Fixed:
      std::memcpy(value, Buffer, static_cast<size_t>(slot->Size));
      break;
    case TSlotKind::Ansi:
      // Up to the terminating zero; the slot keeps one for itself.
      std::memcpy(value, Buffer, strnlen(static_cast<const char*>(Buffer), static_cast<size_t>(slot->Size - 1)));
      break;
    case TSlotKind::Wide: {
      const auto* text = static_cast<const char16_t*>(Buffer);
      // Size counts bytes, two per unit. A field size of 5 gives 12 bytes or 6 units, so n stops
      // at 5 and the last unit stays zero.
      size_t n = 0;
      while (n + 1 < static_cast<size_t>(slot->Size / 2) && text[n] != u'\0') ++n;
      std::memcpy(value, text, n * 2);
      break;
    }
    case TSlotKind::DateTime: {
      TDateTime v = 0;
      if (!NativeFormat) {
        std::memcpy(&v, Buffer, sizeof v);
      } else if (slot->DataType == ftDateTime) {
        double msecs = 0;
        std::memcpy(&msecs, Buffer, sizeof msecs);
        v = MSecsToDateTime(msecs);
      } else {
        int32_t part = 0;
        std::memcpy(&part, Buffer, sizeof part);
        // DateDelta is the day number of date-time 0, so a time alone gets a whole part of 0:
        // 21600000 ms becomes 0.25.
        v = slot->DataType == ftDate ? TimeStampToDateTime(TTimeStamp{0, part})
                                     : TimeStampToDateTime(TTimeStamp{part, DateDelta});
      }
      // A date keeps no time of day, a time no date.
      if (slot->DataType == ftDate) v = TimeStampToDateTime(TTimeStamp{0, DateTimeToTimeStamp(v).Date});
      if (slot->DataType == ftTime) v = TimeStampToDateTime(TTimeStamp{DateTimeToTimeStamp(v).Time, DateDelta});
      std::memcpy(value, &v, sizeof v);
      break;
    }
    case TSlotKind::Variant: {
      const Variant& v = *static_cast<const Variant*>(Buffer);
      record.Extra->Variants[static_cast<size_t>(slot->Extra)] = v;
      // A null or empty variant counts as no value, although a buffer was passed.
      record.Data[index] = v.IsNull() || v.IsEmpty() ? 0 : 1;
      break;
    }
    case TSlotKind::Blob:
    case TSlotKind::None:
      break;
  }
}

void TClientDataSet::StoreBlob(const TField* Field, std::string Content) {
  const TSlot* slot = SlotOf(Field);
  if (slot == nullptr || slot->Kind != TSlotKind::Blob) return;
  TRecord& record = EditRecord();
  // Set before Content is moved from, since its emptiness means nothing afterwards.
  record.Data[static_cast<size_t>(Field->FieldNo() - 1)] = Content.empty() ? 0 : 1;
  record.Extra->Blobs[static_cast<size_t>(slot->Extra)] = std::move(Content);
}

// A read accepts a field without a blob slot or a missing record and gives a stream without
// content. While editing, content comes from the edit record, so blobs stored earlier in the same
// edit are seen.
std::unique_ptr<TStream> TClientDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  const TSlot* slot = SlotOf(Field);
  const TRecord* record = CurrentRecord();
  const std::string* content = nullptr;
  if (slot != nullptr && slot->Kind == TSlotKind::Blob && record != nullptr && record->Extra != nullptr)
    content = &record->Extra->Blobs[static_cast<size_t>(slot->Extra)];
  if (Mode == bmRead) return std::make_unique<TReadBlobStream>(content);
  if (slot == nullptr || slot->Kind != TSlotKind::Blob) DatabaseErrorFmt(SFieldReadOnly, {Field->FieldName()}, this);
  // Called just for its check: a wrong state raises here, whereas the stream's destructor would
  // drop the content silently.
  EditRecord();
  return std::make_unique<TWriteBlobStream>(this, Field, Mode == bmReadWrite ? content : nullptr);
}
