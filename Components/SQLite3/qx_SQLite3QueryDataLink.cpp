// TSQLite3QueryDataLink: tells a detail query when its master opens, moves
// or leaves browse mode.
#include "qx_SQLite3QueryDataLink.h"

#include "qx_SQLite3Query.h"

TDataSet* TSQLite3QueryDataLink::GetDetailDataSet() { return FSQLite3Query; }

void TSQLite3QueryDataLink::ActiveChanged() {
  if (FSQLite3Query->Active()) FSQLite3Query->RefreshFromMaster();
}

void TSQLite3QueryDataLink::RecordChanged(TField* Field) {
  // A change of a single master field does not re-run the detail.
  if (Field == nullptr && FSQLite3Query->Active()) FSQLite3Query->RefreshFromMaster();
}

void TSQLite3QueryDataLink::CheckBrowseMode() {
  if (FSQLite3Query->Active()) FSQLite3Query->CheckBrowseMode();
}
