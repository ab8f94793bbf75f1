#include "component/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  NotifyRemoval();
  // Free the owned components, last first; each leaves this list itself.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    delete c;
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::NotifyRemoval() {
  if (FRemovalNotified) return;
  FRemovalNotified = true;
  // Everybody that asked is told that this component goes away; each
  // notified component drops its own link in its Notification.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& back = c->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    c->Notification(this, opRemove);
  }
}

void TComponent::SetDesigning(bool value) {
  if (value) FComponentState |= csDesigning;
  else FComponentState &= ~static_cast<uint32_t>(csDesigning);
  for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::Loading() { FComponentState |= csLoading | csReading; }

void TComponent::Loaded() { FComponentState &= ~static_cast<uint32_t>(csLoading | csReading); }

void TComponent::Destroying() {
  if (FComponentState & csDestroying) return;
  FComponentState |= csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (AComponent->FOwner == this && FOwner == nullptr) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& other = AComponent->FFreeNotifies;
  if (std::find(other.begin(), other.end(), this) == other.end()) other.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  // The two lists hold each other (FreeNotification adds to both, and this
  // removes from both): with this one empty, neither holds the other. A
  // component that asked for no notification is the usual case, met for
  // every sibling of every component that goes.
  if (AComponent == nullptr || FFreeNotifies.empty()) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                      FFreeNotifies.end());
  auto& other = AComponent->FFreeNotifies;
  other.erase(std::remove(other.begin(), other.end(), this), other.end());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (FComponentState & csDesigning) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it == FComponents.end()) return;
  // The owner and, through the base Notification, every other owned
  // component learn of the removal before the component leaves the list.
  Notification(AComponent, opRemove);
  it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Nothing to drop and nobody to tell: the usual case of a field told of
  // its siblings coming and going.
  if (FFreeNotifies.empty() && FComponents.empty()) return;
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  // Pass it on to the owned components, last first. A handler may free or
  // remove components: the position is kept within the list as it is after
  // each call, so that a component gone from it is never called, and no
  // copy of the list is made for each notification.
  size_t i = FComponents.size();
  while (i > 0) {
    --i;
    TComponent* owned = FComponents[i];
    if (owned != AComponent) owned->Notification(AComponent, Operation);
    if (i > FComponents.size()) i = FComponents.size();
  }
}
