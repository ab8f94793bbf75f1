// TClientDataSet: an in-memory dataset. It keeps typed records of its own,
// laid out by its field definitions (made from persistent fields when it has
// none), takes new records through Append or Insert and Post, changes and
// deletes them, and reads them like any other dataset: both ways, with
// record numbers and bookmarks. The records stay while the dataset is
// closed, so a program can build data in memory, close it and hand it to
// whatever opens and reads a dataset (an import, for example); they go with
// EmptyDataSet, CreateDataSet or a change of the field definitions.
//
// Values are kept in the framework's buffer formats (Fields.h), dates and
// times as the date-time number. Blob and memo values are read and written
// through blob streams; an empty blob reads as null. Fields that are not
// data fields (calculated, lookup) have no value of their own: they read as
// null and refuse writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "value/Variant.h"

class TClientDataSet : public TDataSet {
 public:
  explicit TClientDataSet(TComponent* AOwner = nullptr);
  ~TClientDataSet() override;

  // Discards the records and opens the dataset over its field definitions
  // (or its persistent fields), empty.
  void CreateDataSet();
  // Removes every record; an open dataset is left empty and browsing.
  void EmptyDataSet();

  int RecordCount() override { return static_cast<int>(FRecords.size()); }
  // The 1-based position of the active record; -1 without one (closed,
  // empty, inserting).
  int RecNo() const;
  // Moves to the record at that 1-based position; a position outside the
  // records is ignored.
  void SetRecNo(int Value);

  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat) override;
  using TDataSet::GetFieldData;
  void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) override;
  // Read mode: a stream over the stored content, valid while the record
  // stays as it is. Write modes (editing or inserting only): the content is
  // stored into the record when the stream is freed; bmWrite starts empty,
  // bmReadWrite with the stored content.
  std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  // Compares by position: negative when Bookmark1's record comes first.
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  // Field definitions from the persistent data fields when there are none.
  void InternalInitFieldDefs() override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = static_cast<int64_t>(FRecords.size()); }
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;

 private:
  class TWriteBlobStream;
  enum class TSlotKind : uint8_t { None, Fixed, Ansi, Wide, DateTime, Blob, Variant };
  // Where one field definition's value lives in a record.
  struct TSlot {
    TFieldType DataType;
    TSlotKind Kind;
    int Size;       // bytes in the fixed part
    size_t Offset;  // in the fixed part, after the null flags
    int Extra;      // index among the blob or variant values
    bool operator==(const TSlot&) const = default;
  };
  // Blob contents and variant values of one record.
  struct TRecordExtra {
    std::vector<std::string> Blobs;
    std::vector<Variant> Variants;
  };
  struct TRecord {
    int64_t Id = 0;  // what a bookmark holds
    std::unique_ptr<uint8_t[]> Data;  // one null flag per slot, then the values
    std::unique_ptr<TRecordExtra> Extra;
  };

  void BuildLayout();
  TRecord NewRecord() const;
  TRecord CopyRecord(const TRecord& Source) const;
  // The slot of a field; null for fields without a value of their own.
  const TSlot* SlotOf(const TField* Field) const;
  // The record the fields show: the one being edited or inserted, else the
  // active one.
  const TRecord* CurrentRecord() const;
  TRecord& EditRecord();
  // The position of the record a bookmark names; -1 for none.
  int64_t IndexOfBookmark(const TBookmark& Bookmark) const;
  void StoreBlob(const TField* Field, std::string Content);

  std::vector<TSlot> FSlots;
  size_t FDataSize = 0;
  int FBlobCount = 0;
  int FVariantCount = 0;
  std::vector<TRecord> FRecords;
  int64_t FNextId = 1;
  int64_t FCursor = -1;
  bool FCursorOpen = false;
  TRecord FEditRecord;
  int64_t FEditIndex = 0;  // where the record being edited or inserted goes
};
