// The component model: components with an owner that frees them, a name,
// the reading/designing/loading/destroying states, and the notification
// that tells interested components when one is removed.
#pragma once

#include <cstdint>
#include <vector>

#include "component/Object.h"
#include "text/UnicodeText.h"

enum TComponentStateFlag : uint32_t {
  csLoading = 0x01,
  csReading = 0x02,
  csWriting = 0x04,
  csDestroying = 0x08,
  csDesigning = 0x10,
};

enum class TOperation { opInsert, opRemove };
using enum TOperation;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  // Tells every component that asked for notification, then frees the
  // owned components, then leaves the owner.
  ~TComponent() override;

  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const UnicodeString& Name() const { return FName; }
  void SetName(const UnicodeString& name) { FName = name; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }

  uint32_t ComponentState() const { return FComponentState; }
  bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
  // The states are set by whoever stands in for the form designer and the
  // form reader; tests use these directly.
  void SetDesigning(bool value);
  void Loading();   // csLoading and csReading on
  void Loaded();    // csLoading and csReading off

  // Asks to be told (Notification with opRemove) when AComponent goes away.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

 protected:
  // Called when a component is inserted or removed: for the owned
  // components and for those that asked with FreeNotification. The base
  // passes it on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Marks the component (and its owned components) as being destroyed.
  void Destroying();

 private:
  void NotifyRemoval();

  TComponent* FOwner = nullptr;
  UnicodeString FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  uint32_t FComponentState = 0;
  bool FRemovalNotified = false;
};
