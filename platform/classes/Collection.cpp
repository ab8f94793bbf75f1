/*
 * Keeps an ordered list of items that point back to their collection. Both sides of that link
 * change only in InsertItem and RemoveItem, which the item's constructor, destructor and
 * SetCollection go through, so deleting an item also takes it off the list. Changes reach Update
 * at once, or, inside BeginUpdate and EndUpdate, as one call for the whole collection at the
 * outermost end.
 */
#include "classes/Collection.h"

#include <algorithm>

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (FCollection != nullptr) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  if (FCollection != nullptr) FCollection->RemoveItem(this);
  if (Value != nullptr) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (FCollection == nullptr) return -1;
  const auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int current = Index();
  if (current < 0 || Value == current) return;
  auto& items = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<int>(items.size())) ListIndexError<EListError>(Value);
  items.erase(items.begin() + current);
  // Value is the position after the move: in A, B, C, moving A to 2 first leaves B, C, then gives
  // B, C, A.
  items.insert(items.begin() + Value, this);
  Changed(true);
}

TObject* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection != nullptr && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory ItemFactory) : FItemFactory(std::move(ItemFactory)) {}

TCollection::~TCollection() {
  FUpdateCount = 1;  // no Update calls into a half-destroyed descendant
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError<EListError>(Index);
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = FItemFactory(this);
  // Covers a factory whose item did not join in its constructor.
  if (item->FCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  // Each delete shrinks FItems through the item's destructor, which is what ends the loop.
  WithUpdate(*this, [&] {
    while (!FItems.empty()) delete FItems.back();
  });
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TCollection*>(Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Clear would otherwise free the very items that are to be copied.
  if (other == this) return;
  WithUpdate(*this, [&] {
    Clear();
    for (TCollectionItem* item : other->FItems) Add()->Assign(item);
  });
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // An unmatched call is ignored, so the count cannot fall below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // Numbers are not used again after a removal, and an item that moves to another collection gets
  // a new one there.
  Item->FID = FNextID++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
  Item->FCollection = nullptr;
  Changed();
}
