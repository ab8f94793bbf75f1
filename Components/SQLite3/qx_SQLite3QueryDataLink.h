// TSQLite3QueryDataLink: the link of a detail query to its master data
// source.
#pragma once

#include "db/DataSource.h"

class TSQLite3Query;

// The link of a detail query to its master data source: the query re-runs
// with the master's values whenever the master opens or moves.
class TSQLite3QueryDataLink : public TDetailDataLink {
 public:
  explicit TSQLite3QueryDataLink(TSQLite3Query* AQuery) : FSQLite3Query(AQuery) {}
  TDataSet* GetDetailDataSet() override;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void RecordChanged(TField* Field) override;

 private:
  TSQLite3Query* FSQLite3Query;
};
