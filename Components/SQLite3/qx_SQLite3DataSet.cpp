// TCustomSQLite3DataSet: the link between a dataset and its connection.
#include "qx_SQLite3.h"

TCustomSQLite3DataSet::TCustomSQLite3DataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TCustomSQLite3DataSet::~TCustomSQLite3DataSet() { DetachFromDatabase(); }

void TCustomSQLite3DataSet::DetachFromDatabase() {
  if (FDatabase == nullptr) return;
  FDatabase->UnRegisterClient(this);
  RemoveFreeNotification(FDatabase);
  FDatabase = nullptr;
}

void TCustomSQLite3DataSet::SetDatabase(TSQLite3Database* Value) {
  if (Value == FDatabase) return;
  Close();
  DetachFromDatabase();
  FDatabase = Value;
  if (FDatabase != nullptr) {
    FDatabase->RegisterClient(this);
    FreeNotification(FDatabase);
  }
}

void TCustomSQLite3DataSet::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && FDatabase != nullptr && AComponent == FDatabase) SetDatabase(nullptr);
  TDataSet::Notification(AComponent, Operation);
}

void TCustomSQLite3DataSet::InternalHandleException() {
  std::exception_ptr error = std::current_exception();
  if (error != nullptr) Application::HandleException(error);
}
