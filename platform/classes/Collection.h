// TCollection and TCollectionItem: an owned, ordered list of items of one
// kind. An item joins its collection when it is made with one and leaves it
// when it is freed; the collection frees the items it still holds.
#pragma once

#include <functional>
#include <vector>

#include "classes/ListError.h"
#include "classes/Persistent.h"
#include "classes/UpdateScope.h"

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  // Joins Collection (when not null) as its last item.
  explicit TCollectionItem(TCollection* Collection);
  // Leaves the collection.
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  // Leaves the current collection and joins another one (or none).
  void SetCollection(TCollection* Value);
  // The position in the collection, or -1 without one. Writing moves the
  // item.
  int Index() const;
  void SetIndex(int Value);
  // A number unique within the collection, given when the item joined.
  int ID() const { return FID; }
  TObject* GetOwner() const override;
  UnicodeString ClassName() const override { return u"TCollectionItem"; }

 protected:
  // Tells the collection that this item (or, with AllItems, the whole
  // collection) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
 public:
  // Makes one new item inside the given collection; the item's constructor
  // joins it.
  using TItemFactory = std::function<TCollectionItem*(TCollection*)>;

  explicit TCollection(TItemFactory ItemFactory);
  // Frees the items that are left.
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
  TCollectionItem* Items(int Index) const;
  TCollectionItem* Add();
  // A new item moved to Index.
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(int ID) const;
  // From another collection: the items are cleared and one new item is
  // made and assigned for each item of the source. Anything else goes to
  // the base.
  void Assign(const TPersistent* Source) override;

  // While UpdateCount is above zero, changes do not call Update.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  UnicodeString ClassName() const override { return u"TCollection"; }

 protected:
  // Called after a change outside update mode: for one item, or with null
  // for the whole collection. The base does nothing.
  virtual void Update(TCollectionItem* Item) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TItemFactory FItemFactory;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};
