/*
 * Relays a dataset's events to the links attached to a source, and turns state changes into
 * callbacks on each link. A dataset event enters the source's DataEvent, goes through NotifyLinks
 * to the links' DataEvent, and then reaches the source's own handlers. Links cache whether they
 * are active and editing, and recompute both on deUpdateState, so changing the dataset or the
 * enabled flag ends by sending that event. Attaching is kept two-sided: source and link each hold
 * a plain pointer to the other, cleared when either goes.
 */
#include "db/DataSource.h"

#include <algorithm>

#include "db/DBConsts.h"
#include "db/DatabaseError.h"

// --- TDataSource -------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  Destroying();
  // Works on a copy because SetDataSource(nullptr) erases the link from FDataLinks during the
  // loop.
  std::vector<TDataLink*> links = FDataLinks;
  for (TDataLink* link : links) link->SetDataSource(nullptr);
  if (FDataSet != nullptr) {
    FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
  }
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  // Bounded by the number of steps a chain without a cycle can take.
  for (int guard = 0; dataSet != nullptr && guard < 10000; ++guard) {
    TDataSource* source = dataSet->DataSource();
    if (source == nullptr) break;
    if (source == this) return true;
    dataSet = source->DataSet();
  }
  return false;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  // Checked before anything changes, so a raise leaves the old dataset attached. A null dataSet
  // passes, as the walk ends at once with false.
  if (IsLinkedTo(dataSet)) DatabaseError(SCircularDataLink, this);
  if (FDataSet != nullptr) {
    FDataSet->RemoveDataSource(this);
    if (!HasState(csDestroying)) RemoveFreeNotification(FDataSet);
  }
  FDataSet = dataSet;
  if (FDataSet != nullptr) {
    FDataSet->AddDataSource(this);
    FreeNotification(FDataSet);
  }
  // Sent to the links directly, so OnStateChange does not fire here.
  NotifyLinks(TDataEvent::deUpdateState, 0);
}

void TDataSource::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  NotifyLinks(TDataEvent::deUpdateState, 0);
}

TDataSetState TDataSource::State() const {
  return FEnabled && FDataSet != nullptr ? FDataSet->State() : dsInactive;
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  // deUpdateState passes even while disabled; State() then answers dsInactive.
  if (!FEnabled && event != TDataEvent::deUpdateState) return;
  NotifyLinks(event, info);
  if (event == TDataEvent::deUpdateState && OnStateChange) OnStateChange(this);
  if ((event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll ||
       event == TDataEvent::deRecordChange || event == TDataEvent::deFieldChange) &&
      OnDataChange)
    OnDataChange(this);
}

void TDataSource::NotifyLinks(TDataEvent event, intptr_t info) {
  // A callback may attach or detach links, so the loop runs over a copy and skips links that have
  // since left the list. Links added meanwhile wait for the next event.
  std::vector<TDataLink*> links = FDataLinks;
  for (TDataLink* link : links)
    if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end()) link->DataEvent(event, info);
}

void TDataSource::AddDataLink(TDataLink* link) {
  if (std::find(FDataLinks.begin(), FDataLinks.end(), link) == FDataLinks.end()) FDataLinks.push_back(link);
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), link), FDataLinks.end());
}

// --- TDataLink ---------------------------------------------------------------

TDataLink::~TDataLink() {
  // Detaches without SetDataSource, whose UpdateState would call virtual methods after the
  // descendant part is gone.
  if (FDataSource != nullptr) FDataSource->RemoveDataLink(this);
  FDataSource = nullptr;
}

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == FDataSource) return;
  if (FDataSource != nullptr) FDataSource->RemoveDataLink(this);
  FDataSource = value;
  if (FDataSource != nullptr) FDataSource->AddDataLink(this);
  UpdateState();
}

void TDataLink::UpdateState() {
  const bool active = FDataSource != nullptr && FDataSource->Enabled() && FDataSource->DataSet() != nullptr &&
                      FDataSource->DataSet()->Active();
  if (active != FActive) {
    // Stored before the callback, so a nested UpdateState sees no change and does not repeat it.
    // Going from dsBrowse to dsEdit leaves this flag alone and calls only EditingChanged.
    FActive = active;
    ActiveChanged();
  }
  const TDataSetState state = FDataSource != nullptr ? FDataSource->State() : dsInactive;
  const bool editing = state == dsEdit || state == dsInsert;
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  switch (event) {
    case TDataEvent::deUpdateState:
      UpdateState();
      break;
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
      if (FActive) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case TDataEvent::deDataSetChange:
      if (FActive) DataSetChanged();
      break;
    case TDataEvent::deDataSetScroll:
      if (FActive) DataSetScrolled(static_cast<int>(info));
      break;
    case TDataEvent::deLayoutChange:
      if (FActive) LayoutChanged();
      break;
    case TDataEvent::deUpdateRecord:
      if (FActive) UpdateData();
      break;
    case TDataEvent::deCheckBrowseMode:
      if (FActive) CheckBrowseMode();
      break;
    default:
      break;
  }
}
