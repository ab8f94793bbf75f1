// TCustomSQLite3DataSet: the base of the datasets that belong to one
// connection. It registers with the connection as a client dataset, so the
// connection closes it when it disconnects, and it lets go of a connection
// that is removed. Beside it, the design-time search for a connection.
#pragma once

#include "db/DataSet.h"
#include "qx_SQLite3ColumnInfo.h"
#include "qx_SQLite3Database.h"

class TCustomSQLite3DataSet : public TDataSet {
 public:
  explicit TCustomSQLite3DataSet(TComponent* AOwner = nullptr);
  // A descendant closes itself in its own destructor; this one only
  // unregisters from the connection.
  ~TCustomSQLite3DataSet() override;

  TSQLite3Database* Database() const { return FDatabase; }
  virtual void SetDatabase(TSQLite3Database* Value);
  // Map NUMERIC and DECIMAL columns to ftFMTBcd instead of ftFloat.
  bool BcdMapping() const { return FBcdMapping; }
  void SetBcdMapping(bool Value) { FBcdMapping = Value; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Hands the exception in flight to the application's handler, if any.
  void InternalHandleException() override;

  // One description per result column of the open statement.
  TSQLite3ColumnsInfo FColumnsInfo;

 private:
  void DetachFromDatabase();

  TSQLite3Database* FDatabase = nullptr;
  bool FBcdMapping = false;
};

// The design-time search for a connection among the owner's components;
// nothing outside a form designer.
TSQLite3Database* FindDefaultDatabase(TComponent* AComponent);
