// TCustomSQLite3DataSet: the link between a dataset and its connection; and
// the design-time search for a connection among a component's siblings.
#include "qx_SQLite3DataSet.h"

#include "qx_SQLite3Importer.h"

// Keeps the two sides of the link in step: the connection's client list, the free notification and
// FDatabase change together. A new connection comes in through SetDatabase, and the removal of the
// current one leads back there through Notification. The design-time search only reads the links
// that sibling components already hold.
TCustomSQLite3DataSet::TCustomSQLite3DataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TCustomSQLite3DataSet::~TCustomSQLite3DataSet() { DetachFromDatabase(); }

void TCustomSQLite3DataSet::DetachFromDatabase() {
  // Makes a repeated detach harmless, as when the destructor runs after the link was already
  // cleared.
  if (FDatabase == nullptr) return;
  FDatabase->UnRegisterClient(this);
  RemoveFreeNotification(FDatabase);
  FDatabase = nullptr;
}

void TCustomSQLite3DataSet::SetDatabase(TSQLite3Database* Value) {
  if (Value == FDatabase) return;
  // Closes while FDatabase still points to the old connection; detaching first would close the
  // dataset without it.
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

TSQLite3Database* FindDefaultDatabase(TComponent* AComponent) {
  if (AComponent == nullptr) return nullptr;
  TComponent* owner = AComponent->Owner();
  if (owner == nullptr) return nullptr;
  auto designing = [](const TComponent* c) { return c->HasState(csDesigning) && !c->HasState(csLoading); };
  if (!designing(AComponent) || !designing(owner)) return nullptr;
  // The first match in component order wins: a dataset linked to A at index 0 beats connection B
  // at index 1, so A is returned.
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (c == AComponent) continue;
    if (auto* db = dynamic_cast<TSQLite3Database*>(c)) return db;
    if (auto* ds = dynamic_cast<TCustomSQLite3DataSet*>(c); ds != nullptr && ds->Database() != nullptr)
      return ds->Database();
    if (auto* importer = dynamic_cast<TSQLite3Importer*>(c); importer != nullptr && importer->Database() != nullptr)
      return importer->Database();
  }
  return nullptr;
}
