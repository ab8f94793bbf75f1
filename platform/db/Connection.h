// The connection base: a component with a connected state, the four connect
// events, and the datasets registered as its clients, which it tells when
// it connects and disconnects.
#pragma once

#include <vector>

#include "component/Component.h"
#include "db/DataSet.h"

class TCustomConnection : public TComponent {
 public:
  explicit TCustomConnection(TComponent* AOwner = nullptr);
  ~TCustomConnection() override;

  bool Connected() { return GetConnected(); }
  virtual void SetConnected(bool value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  int DataSetCount() const { return static_cast<int>(FDataSets.size()); }
  TDataSet* DataSets(int index) const { return FDataSets.at(static_cast<size_t>(index)); }

  void RegisterClient(TDataSet* client);
  void UnRegisterClient(TDataSet* client);

  TNotifyEvent BeforeConnect;
  TNotifyEvent AfterConnect;
  TNotifyEvent BeforeDisconnect;
  TNotifyEvent AfterDisconnect;

 protected:
  virtual void DoConnect() {}
  virtual void DoDisconnect() {}
  virtual bool GetConnected() { return false; }
  // Tells every registered client dataset of the new state.
  void SendConnectEvent(bool connecting);

  // A connection stored as connected in a form is not opened while the form
  // is read; the stored value is kept here.
  bool FStreamedConnected = false;

 private:
  std::vector<TDataSet*> FDataSets;
};
