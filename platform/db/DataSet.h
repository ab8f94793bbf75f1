// The dataset framework: the base of every dataset. It keeps the state
// (inactive, browsing, editing...), the field definitions and fields, the
// current record and the navigation over records, the events around each
// step, the data sources that listen to it, and bookmarks.
//
// A descendant supplies the records: it opens and closes its cursor
// (InternalOpen, InternalClose, IsCursorOpen), fetches records into the
// framework's record buffers (GetRecord), answers field values
// (GetFieldData, CreateBlobStream) and, when it can, bookmarks, positioning
// and changes (the Internal... operations). The framework holds two record
// buffers: the active record and a spare one into which the next record is
// fetched, so a failed move leaves the active record as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "component/Component.h"
#include "db/FieldTypes.h"

class TDataSet;
class TDataSource;
class TField;
class TFields;
class TFieldDefs;
class TStream;

enum class TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange,
};

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening,
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Moves the cursor of a dataset that holds its records in a list of
// `count` entries, as GetRecord asks: past the last record it rests at
// `count` (grEOF), before the first at -1 (grBOF); the current record must
// be one of the list (else grError).
TGetResult MoveListCursor(int64_t& cursor, int64_t count, TGetMode mode);
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

using TBookmark = std::vector<uint8_t>;
using TRecordBuffer = uint8_t*;
using TValueBuffer = std::vector<uint8_t>;
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  // A descendant must close itself in its own destructor: the virtual
  // closing steps are gone by the time this one runs.
  ~TDataSet() override;

  // --- state -------------------------------------------------------------
  TDataSetState State() const { return FState; }
  // Not while opening: the fields are made then.
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Eof() const { return FEOF; }
  bool Bof() const { return FBOF; }
  bool IsEmpty() const { return FActiveRecordCount == 0 && FState != dsInsert; }
  bool IsUniDirectional() const { return FIsUniDirectional; }
  bool CanModify() { return GetCanModify(); }
  bool Modified() const { return FModified; }
  // The number of records; -1 for a dataset that cannot count them.
  virtual int RecordCount() { return -1; }

  // --- fields --------------------------------------------------------------
  TFieldDefs& FieldDefs() { return *FFieldDefs; }
  TFields& Fields() { return *FFields; }
  int FieldCount() const;
  TField* FindField(const UnicodeString& FieldName) const;
  // As FindField, but raises "Field '%s' not found" on behalf of the dataset.
  TField* FieldByName(const UnicodeString& FieldName) const;
  // True while the fields were made from the field definitions at open
  // (not persistent ones).
  bool DefaultFields() const { return FDefaultFields; }

  // --- navigation ----------------------------------------------------------
  void First();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  void Last();
  // Answers the number of records actually moved (negative backwards).
  int MoveBy(int Distance);
  void Refresh();

  // --- changes -------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  void Delete();
  void Post();
  void Cancel();

  // --- checks --------------------------------------------------------------
  void CheckActive() const;
  void CheckInactive();
  // Posts or cancels a pending change and tells the links to do the same.
  void CheckBrowseMode();

  // --- controls ------------------------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount != 0; }

  // --- bookmarks -----------------------------------------------------------
  // A unidirectional dataset refuses GetBookmark and GotoBookmark with
  // "Operation not allowed on a unidirectional dataset".
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& Bookmark);
  void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
  virtual bool BookmarkValid(const TBookmark& Bookmark) { return false; }
  virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) { return 0; }
  // Puts the descendant's cursor on the active record.
  void UpdateCursorPos();
  // Refetches the active record after the cursor moved under it.
  virtual void Resync();

  // --- values ------------------------------------------------------------
  // The full variant: writes the value of Field for the active record into
  // Buffer (nothing when Buffer is null) and answers whether it is not null.
  virtual bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat);
  bool GetFieldData(TField* Field, void* Buffer) { return GetFieldData(Field, Buffer, true); }
  bool GetFieldData(TField* Field, TValueBuffer& Buffer) {
    return GetFieldData(Field, Buffer.empty() ? nullptr : Buffer.data(), true);
  }
  // Stores a value (null Buffer: clears it); the dataset must be editing.
  virtual void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat);
  // A new stream over the content of a blob field; the caller owns it.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  // The text that the blob field's AsString decodes from its stream, for a
  // dataset that can give it without making one: reading a memo on every
  // row then costs no stream and no byte string. False (the default): the
  // field reads the stream.
  virtual bool GetBlobText(TField* Field, UnicodeString& Text);

  // --- links ---------------------------------------------------------------
  // Events of the data links and of the connection (deConnectChange, with
  // Info 1 when the connection opened and 0 when it is closing).
  virtual void DataEvent(TDataEvent Event, intptr_t Info);
  // The master data source of a detail dataset; none by default.
  TDataSource* DataSource() { return GetDataSource(); }
  // True when following DataSource's dataset and its masters leads back
  // to this dataset.
  bool IsLinkedTo(TDataSource* DataSource);
  int DataSourceCount() const { return static_cast<int>(FDataSources.size()); }

  // --- events ------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord;

 protected:
  // --- the cursor --------------------------------------------------------
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() {}
  virtual void InternalHandleException() {}
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) { return grError; }
  virtual void InternalFirst() {}
  virtual void InternalLast() {}
  virtual void InternalRefresh() {}
  virtual void InternalSetToRecord(TRecordBuffer Buffer) {}
  virtual void InternalGotoBookmark(const TBookmark& Bookmark) {}
  virtual void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) {}
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) { return bfCurrent; }
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {}
  // Record buffers: a descendant that keeps records allocates its own.
  virtual TRecordBuffer AllocRecordBuffer() { return nullptr; }
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer) { Buffer = nullptr; }
  // Changes; the defaults refuse them through GetCanModify.
  virtual bool GetCanModify() { return true; }
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalInitRecord(TRecordBuffer Buffer) {}
  virtual void InternalPost() {}
  virtual void InternalCancel() {}
  virtual void InternalDelete() {}
  virtual bool IsSequenced() { return true; }
  virtual TDataSource* GetDataSource() { return nullptr; }

  // --- helpers for descendants ---------------------------------------------
  void SetUniDirectional(bool value) { FIsUniDirectional = value; }
  void SetState(TDataSetState value);
  void SetModified(bool value) { FModified = value; }
  // Makes one field per field definition (owned by the dataset).
  void CreateFields();
  // Gives every data field its number from the field definition of the
  // same name; raises when a data field has no definition or another type.
  void BindFields(bool Binding);
  // Frees the fields made by CreateFields; persistent fields stay.
  void DestroyFields();
  // Forgets the buffered records (the active one included).
  void ClearBuffers();
  // Fetches the next record into the spare buffer and makes it the active
  // one; false at the end (EOF is then set).
  bool GetNextRecord();
  bool GetPriorRecord();
  // Forgets the buffered records and fetches the first one again (BOF set,
  // EOF set when there is none).
  void FetchFirstRecord();
  TRecordBuffer ActiveBuffer() const { return FBuffers[0]; }
  // Raises "Operation not allowed on a unidirectional dataset".
  void CheckBiDirectional();
  void CheckCanModify();
  void DoBeforeScroll() { Fire(BeforeScroll); }
  void DoAfterScroll() { Fire(AfterScroll); }

 private:
  friend class TDataSource;
  friend class TField;
  void OpenCursor();
  void CloseCursor();
  // Fetches into the spare buffer and, when a record came, makes it the
  // active one.
  bool FetchRecord(TGetMode mode);
  void AllocBuffers();
  void FreeBuffers();
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(this);
  }
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  void CheckRequiredFields();

  TDataSetState FState = dsInactive;
  std::unique_ptr<TFieldDefs> FFieldDefs;
  std::unique_ptr<TFields> FFields;
  std::vector<TDataSource*> FDataSources;
  TRecordBuffer FBuffers[2] = {nullptr, nullptr};
  int FActiveRecordCount = 0;  // 1 when a record is active, else 0
  bool FBOF = true;
  bool FEOF = true;
  bool FIsUniDirectional = false;
  bool FDefaultFields = false;
  bool FModified = false;
  int FDisableCount = 0;
  bool FPendingChange = false;       // an event came while controls were disabled
  bool FDisabledActive = false;      // Active when controls were disabled
};
