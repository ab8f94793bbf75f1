/*
 * Runs a dataset's states, moves and edits over storage that a descendant supplies through virtual
 * methods. One active record is kept in the first of two buffers; a fetch reads into the second
 * and swaps them on success, so a failed move loses nothing. An edit, an insert or a move by
 * distance first settles pending changes through CheckBrowseMode and puts the descendant's cursor
 * back on the active record. Data sources hear of the results through DataEvent, which holds
 * notices back while controls are disabled.
 */
#include "db/DataSet.h"

#include <algorithm>
#include <utility>

#include "db/DBConsts.h"
#include "db/DataSource.h"
#include "db/DatabaseError.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "stream/Stream.h"

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner), FFieldDefs(std::make_unique<TFieldDefs>(this)), FFields(std::make_unique<TFields>(this)) {}

TDataSet::~TDataSet() {
  Destroying();
  // The descendant has closed already; what is left are the fields and
  // the listeners.
  FState = dsInactive;
  DestroyFields();
  // Fields that DestroyFields did not delete are just detached, so that they do not point to a
  // dataset that is gone.
  while (FFields->Count() > 0) {
    TField* field = FFields->Fields(0);
    FFields->Remove(field);
    field->FDataSet = nullptr;
  }
  std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* source : sources) source->SetDataSet(nullptr);
  FreeBuffers();
}

int TDataSet::FieldCount() const { return FFields->Count(); }

TField* TDataSet::FindField(const UnicodeString& FieldName) const { return FFields->FindField(FieldName); }

TField* TDataSet::FieldByName(const UnicodeString& FieldName) const {
  TField* field = FindField(FieldName);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {FieldName}, this);
  return field;
}

// --- state -----------------------------------------------------------------

void TDataSet::SetState(TDataSetState value) {
  if (FState == value) return;
  FState = value;
  // A new state starts unmodified, so CheckBrowseMode cancels an edit in which nothing was changed
  // instead of posting it.
  FModified = false;
  DataEvent(TDataEvent::deUpdateState, 0);
}

// Opening reaches dsBrowse after the first record is read, so listeners find data. Closing sets
// dsInactive before CloseCursor, so they hear of it while fields and buffers still exist. A call
// while the component is being read is ignored.
void TDataSet::SetActive(bool value) {
  if (HasState(csReading)) return;
  if (value == Active()) return;
  if (value) {
    Fire(BeforeOpen);
    try {
      OpenCursor();
    } catch (...) {
      // Whatever the descendant managed to open is closed again, so the
      // dataset can be opened anew.
      FState = dsInactive;
      // A second error from the clean-up is swallowed, so that the caller gets the one that
      // stopped the open.
      try {
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    SetState(dsBrowse);
    Fire(AfterOpen);
    if (!IsEmpty()) DoAfterScroll();
  } else {
    const bool destroying = HasState(csDestroying);
    if (!destroying) Fire(BeforeClose);
    SetState(dsInactive);
    CloseCursor();
    if (!destroying) Fire(AfterClose);
  }
}

// FState is set directly, not by SetState, so listeners hear nothing of the interim state.
// InternalOpen comes before the buffers, as a descendant may know their size only then.
void TDataSet::OpenCursor() {
  FState = dsOpening;
  InternalOpen();
  AllocBuffers();
  FetchFirstRecord();
}

// On an empty dataset GetNextRecord sets EOF, so BOF and EOF are both true.
void TDataSet::FetchFirstRecord() {
  ClearBuffers();
  GetNextRecord();
  FBOF = true;
}

void TDataSet::CloseCursor() {
  ClearBuffers();
  InternalClose();
  FreeBuffers();
  FBOF = FEOF = true;
}

void TDataSet::AllocBuffers() {
  for (TRecordBuffer& buffer : FBuffers)
    if (buffer == nullptr) buffer = AllocRecordBuffer();
}

void TDataSet::FreeBuffers() {
  for (TRecordBuffer& buffer : FBuffers)
    if (buffer != nullptr) FreeRecordBuffer(buffer);
}

void TDataSet::ClearBuffers() {
  FActiveRecordCount = 0;
  FBOF = FEOF = false;
}

// At an end, or on a failed read, the active record and its count stay as they were.
bool TDataSet::FetchRecord(TGetMode mode) {
  if (GetRecord(FBuffers[1], mode, true) != grOK) return false;
  std::swap(FBuffers[0], FBuffers[1]);
  FActiveRecordCount = 1;
  return true;
}

bool TDataSet::GetNextRecord() {
  if (FetchRecord(gmNext)) return true;
  FEOF = true;
  return false;
}

bool TDataSet::GetPriorRecord() {
  if (FetchRecord(gmPrior)) return true;
  FBOF = true;
  return false;
}

// --- checks ----------------------------------------------------------------

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() {
  if (!Active()) return;
  // While a form is designed or read, an open dataset is closed instead.
  if (HasState(csDesigning) || HasState(csLoading)) {
    Close();
    return;
  }
  DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckBiDirectional() {
  if (FIsUniDirectional) DatabaseError(SDataSetUnidirectional, this);
}

void TDataSet::CheckCanModify() {
  if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
}

// Ends a pending edit or insert before something else is done. deUpdateRecord lets listeners write
// what they still hold, which can set FModified, so the choice between Post and Cancel has to come
// after it.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(TDataEvent::deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      DataEvent(TDataEvent::deUpdateRecord, 0);
      if (FModified) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// --- navigation --------------------------------------------------------------

void TDataSet::First() {
  CheckBrowseMode();
  // A forward-only dataset can only stay on its first record.
  if (FIsUniDirectional && !FBOF) CheckBiDirectional();
  DoBeforeScroll();
  if (!FIsUniDirectional) {
    ClearBuffers();
    InternalFirst();
    GetNextRecord();
    FBOF = true;
    DataEvent(TDataEvent::deDataSetChange, 0);
  }
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBiDirectional();
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  InternalLast();
  GetPriorRecord();
  // Set although the last record is active, so a MoveBy forwards from here returns 0 at once.
  FEOF = true;
  FBOF = FActiveRecordCount == 0;
  DataEvent(TDataEvent::deDataSetChange, 0);
  DoAfterScroll();
}

// Steps one record at a time and returns the signed number of steps made. With 5 records and the
// fourth active, MoveBy(4) reaches the fifth, fails on the next step, sets EOF and returns 1.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  if (Distance < 0) CheckBiDirectional();
  int moved = 0;
  if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    DoBeforeScroll();
    // An earlier failed read may have left the descendant's cursor past the end; counting has to
    // start from the active record.
    UpdateCursorPos();
    for (; Distance > 0; --Distance, ++moved)
      if (!GetNextRecord()) break;
    for (; Distance < 0; ++Distance, --moved)
      if (!GetPriorRecord()) break;
    DataEvent(TDataEvent::deDataSetScroll, moved);
    DoAfterScroll();
  }
  return moved;
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Fire(BeforeRefresh);
  UpdateCursorPos();
  InternalRefresh();
  Resync();
  Fire(AfterRefresh);
}

void TDataSet::UpdateCursorPos() {
  if (FActiveRecordCount > 0) InternalSetToRecord(ActiveBuffer());
}

// Reads the record where the cursor stands, else the next one, else the previous, so that after a
// delete a neighbour becomes active. When none is found the dataset counts as empty. The failed
// tries set BOF or EOF on their way, hence the reset.
void TDataSet::Resync() {
  if (!FIsUniDirectional && FActiveRecordCount > 0) {
    if (GetRecord(FBuffers[1], gmCurrent, false) == grOK) {
      std::swap(FBuffers[0], FBuffers[1]);
    } else if (!GetNextRecord() && !GetPriorRecord()) {
      FActiveRecordCount = 0;
    }
    FBOF = FEOF = false;
    if (FActiveRecordCount == 0) FBOF = FEOF = true;
  }
  DataEvent(TDataEvent::deDataSetChange, 0);
}

// --- changes -----------------------------------------------------------------

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  if (FActiveRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeEdit);
  UpdateCursorPos();
  InternalEdit();
  // Set after InternalEdit, so an error there leaves the dataset browsing.
  SetState(dsEdit);
  DataEvent(TDataEvent::deRecordChange, 0);
  Fire(AfterEdit);
}

void TDataSet::Insert() {
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  DoBeforeScroll();
  UpdateCursorPos();
  // The active record waits in the spare buffer until the insert is
  // posted or cancelled.
  std::swap(FBuffers[0], FBuffers[1]);
  InternalInsert();
  InternalInitRecord(ActiveBuffer());
  SetBookmarkFlag(ActiveBuffer(), bfInserted);
  SetState(dsInsert);
  Fire(OnNewRecord);
  // Values filled in by OnNewRecord do not count as changes, so a new record that is otherwise
  // left alone gets cancelled, not posted.
  FModified = false;
  DataEvent(TDataEvent::deDataSetChange, 0);
  Fire(AfterInsert);
  DoAfterScroll();
}

void TDataSet::Append() {
  if (!FIsUniDirectional && Active() && FState == dsBrowse) {
    CheckBrowseMode();
    // With an active count of 0, UpdateCursorPos in Insert does nothing and the cursor stays at
    // the end, where the new record then goes.
    ClearBuffers();
    InternalLast();
    FEOF = true;
  }
  Insert();
}

void TDataSet::CheckRequiredFields() {
  for (int i = 0; i < FFields->Count(); ++i) {
    TField* field = FFields->Fields(i);
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull())
      DatabaseErrorFmt(SFieldRequired, {field->FieldName()}, this);
  }
}

// Required fields are checked before InternalPost, so an error leaves the edit open with its
// values. Outside an edit the call does nothing on an open dataset and raises on a closed one.
void TDataSet::Post() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey) {
    CheckActive();
    return;
  }
  DataEvent(TDataEvent::deCheckBrowseMode, 0);
  Fire(BeforePost);
  if (FState != dsSetKey) CheckRequiredFields();
  InternalPost();
  // An insert into an empty dataset had no active record; without this Resync would skip reading
  // the new one.
  if (FState == dsInsert) FActiveRecordCount = 1;
  SetState(dsBrowse);
  Resync();
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey) return;
  Fire(BeforeCancel);
  const bool inserting = FState == dsInsert;
  InternalCancel();
  if (inserting) std::swap(FBuffers[0], FBuffers[1]);
  SetState(dsBrowse);
  Resync();
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // An unposted record is not in storage yet, so deleting it means cancelling.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  CheckCanModify();
  if (FActiveRecordCount == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(TDataEvent::deCheckBrowseMode, 0);
  Fire(BeforeDelete);
  DoBeforeScroll();
  UpdateCursorPos();
  InternalDelete();
  SetState(dsBrowse);
  Resync();
  Fire(AfterDelete);
  DoAfterScroll();
}

// --- controls ------------------------------------------------------------------

void TDataSet::DisableControls() {
  // Calls nest: the first one notes whether the dataset was active, and the last EnableControls
  // compares that with the present state.
  if (FDisableCount++ == 0) {
    FDisabledActive = Active();
    FPendingChange = false;
  }
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  // What the listeners missed: the open or close first, then the data.
  if (FDisabledActive != Active()) DataEvent(TDataEvent::deUpdateState, 0);
  if (FPendingChange) DataEvent(TDataEvent::deDataSetChange, 0);
  FPendingChange = false;
}

// --- bookmarks -----------------------------------------------------------------

TBookmark TDataSet::GetBookmark() {
  CheckBiDirectional();
  TBookmark bookmark;
  const bool available = (FState == dsBrowse || FState == dsEdit || FState == dsInsert) && !IsEmpty() &&
                         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
  if (available) GetBookmarkData(ActiveBuffer(), bookmark);
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  CheckBiDirectional();
  if (Bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  // Resync skips the read when the count is 0, so it is set first.
  FActiveRecordCount = 1;
  Resync();
  DoAfterScroll();
}

// --- values --------------------------------------------------------------------

bool TDataSet::GetFieldData(TField*, void*, bool) { return false; }

void TDataSet::SetFieldData(TField*, const void*, bool) { DatabaseError(SDataSetReadOnly, this); }

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode) {
  return std::make_unique<TMemoryStream>();
}

bool TDataSet::GetBlobText(TField*, UnicodeString&) { return false; }

// --- fields --------------------------------------------------------------------

void TDataSet::CreateFields() {
  FDefaultFields = true;
  // Into an empty list the definitions' names, unique among themselves,
  // cannot clash: the fields join it without the search for a duplicate
  // that attaching one field at a time makes.
  const bool fresh = FFields->Count() == 0;
  if (fresh && FFieldDefs->Count() > 0) CheckInactive();
  for (int i = 0; i < FFieldDefs->Count(); ++i) {
    const TFieldDef& def = FFieldDefs->Items(i);
    if ((def.Attributes() & faHiddenCol) != 0) continue;
    if (fresh) def.CreateFieldInEmptyList(this, this);
    else def.CreateField(this, this);
  }
}

// Gives data fields the 1-based place of their definition, so the third definition is 3; other
// kinds get -1 and unbound fields 0. Descendants can find a field's value by this number.
void TDataSet::BindFields(bool Binding) {
  for (int i = 0; i < FFields->Count(); ++i) {
    TField* field = FFields->Fields(i);
    if (!Binding) {
      field->FFieldNo = 0;
      continue;
    }
    if (field->FieldKind() != fkData) {
      field->FFieldNo = -1;
      continue;
    }
    // Fields made from the definitions stand at their definitions' places:
    // try that place before searching. Definition names are unique, so a
    // match there is the one the search would find.
    const int index = i < FFieldDefs->Count() && FFieldDefs->Items(i).Name() == field->FieldName()
                    ? i
                    : FFieldDefs->IndexOf(field->FieldName());
    if (index < 0) DatabaseErrorFmt(SFieldNotFound, {field->FieldName()}, this);
    const TFieldDef* def = &FFieldDefs->Items(index);
    if (def->DataType() != field->DataType())
      DatabaseErrorFmt(SFieldTypeMismatch,
                       {field->FieldName(), FieldTypeName(field->DataType()), FieldTypeName(def->DataType())}, this);
    field->FFieldNo = index + 1;
  }
}

// Does nothing for persistent fields, as FDefaultFields is set by CreateFields alone. It runs
// backwards because deleting a field takes it off the list, which would shift the ones still to
// visit.
void TDataSet::DestroyFields() {
  if (!FDefaultFields) return;
  FDefaultFields = false;
  for (int i = FFields->Count() - 1; i >= 0; --i) {
    TField* field = FFields->Fields(i);
    if (field->Owner() == this) delete field;
  }
}

// --- links ---------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* source) {
  if (std::find(FDataSources.begin(), FDataSources.end(), source) == FDataSources.end())
    FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source), FDataSources.end());
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
  if (Event == TDataEvent::deConnectChange) return;
  if (Event == TDataEvent::deFieldChange || Event == TDataEvent::deRecordChange) {
    if (Event == TDataEvent::deFieldChange) FModified = true;
  }
  // Held-back data notices are noted in FPendingChange, which EnableControls turns into a single
  // one. The two let through make listeners hand over entered values, so pending edits are settled
  // properly even then.
  if (ControlsDisabled() && Event != TDataEvent::deCheckBrowseMode && Event != TDataEvent::deUpdateRecord) {
    if (Event != TDataEvent::deUpdateState) FPendingChange = true;
    return;
  }
  // A source may be added or removed while the event is handled; the copy keeps the loop valid.
  std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* source : sources) source->DataEvent(Event, Info);
}

bool TDataSet::IsLinkedTo(TDataSource* DataSource) {
  // Bounded by the number of steps a chain without a cycle can take.
  for (int guard = 0; DataSource != nullptr && guard < 10000; ++guard) {
    TDataSet* dataSet = DataSource->DataSet();
    if (dataSet == nullptr) break;
    if (dataSet == this) return true;
    DataSource = dataSet->GetDataSource();
  }
  return false;
}

// Positions run from -1, before the first, to count, after the last. With 3 records gmNext from 2
// gives 3 and grEOF, and gmPrior from there gives 2 again. gmCurrent does not move and fails
// outside the records.
TGetResult MoveListCursor(int64_t& cursor, int64_t count, TGetMode mode) {
  switch (mode) {
    case gmNext:
      if (cursor + 1 >= count) {
        cursor = count;
        return grEOF;
      }
      ++cursor;
      break;
    case gmPrior:
      if (cursor - 1 < 0) {
        cursor = -1;
        return grBOF;
      }
      --cursor;
      break;
    case gmCurrent:
      if (cursor < 0 || cursor >= count) return grError;
      break;
  }
  return grOK;
}
