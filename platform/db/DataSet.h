// The dataset framework: the base of every dataset. This is its core (open
// and close, the active state and the data events); fields, records and
// links build on it.
#pragma once

#include <cstdint>

#include "component/Component.h"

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

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  // A descendant must close itself in its own destructor: the virtual
  // closing steps are gone by the time this one runs.
  ~TDataSet() override;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // Events of the data links and of the connection (deConnectChange, with
  // Info 1 when the connection opened and 0 when it is closing).
  virtual void DataEvent(TDataEvent Event, intptr_t Info);

 protected:
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;

 private:
  bool FActive = false;
};
