/*
 * Switches a connection on and off through one setter, which runs the virtual connect or
 * disconnect step between the events. Registered datasets are told after connecting but before
 * disconnecting, so they hear of the end while the connection is still up.
 */
#include "db/Connection.h"

#include <algorithm>

TCustomConnection::TCustomConnection(TComponent* AOwner) : TComponent(AOwner) {}

TCustomConnection::~TCustomConnection() = default;

void TCustomConnection::SetConnected(bool value) {
  if (HasState(csReading) && value) {
    FStreamedConnected = true;
    return;
  }
  if (value == GetConnected()) return;
  if (value) {
    if (BeforeConnect) BeforeConnect(this);
    DoConnect();
    SendConnectEvent(true);
    if (AfterConnect) AfterConnect(this);
  } else {
    const bool destroying = HasState(csDestroying);
    if (!destroying && BeforeDisconnect) BeforeDisconnect(this);
    SendConnectEvent(false);
    DoDisconnect();
    if (!destroying && AfterDisconnect) AfterDisconnect(this);
  }
}

void TCustomConnection::RegisterClient(TDataSet* client) {
  if (client != nullptr && std::find(FDataSets.begin(), FDataSets.end(), client) == FDataSets.end())
    FDataSets.push_back(client);
}

void TCustomConnection::UnRegisterClient(TDataSet* client) {
  auto it = std::find(FDataSets.begin(), FDataSets.end(), client);
  if (it != FDataSets.end()) FDataSets.erase(it);
}

void TCustomConnection::SendConnectEvent(bool connecting) {
  // A copy, since a dataset may register or unregister while it handles the event, which would
  // invalidate the loop's iterators.
  std::vector<TDataSet*> clients = FDataSets;
  for (TDataSet* ds : clients) ds->DataEvent(TDataEvent::deConnectChange, connecting ? 1 : 0);
}
