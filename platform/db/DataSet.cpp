#include "db/DataSet.h"

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() = default;

void TDataSet::SetActive(bool value) {
  if (value == FActive) return;
  if (value) {
    try {
      InternalOpen();
      FActive = true;
    } catch (...) {
      if (IsCursorOpen()) InternalClose();
      throw;
    }
  } else {
    FActive = false;
    InternalClose();
  }
}

void TDataSet::DataEvent(TDataEvent, intptr_t) {}
