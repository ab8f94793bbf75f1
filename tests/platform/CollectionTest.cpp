// TCollection and TCollectionItem: owned items that join and leave their
// collection, positions and copies.
#include <gtest/gtest.h>

#include "classes/Collection.h"

namespace {

// An item whose destructor counts itself, which lets a test see when a collection frees it. The
// counter is static, so a test that reads it sets it to zero first.
class TNamed : public TCollectionItem {
 public:
  explicit TNamed(TCollection* c) : TCollectionItem(c) {}
  ~TNamed() override { ++destroyed; }
  // A source of another class fails the cast and goes to the base, which raises EConvertError.
  void Assign(const TPersistent* Source) override {
    if (auto* other = dynamic_cast<const TNamed*>(Source)) name = other->name;
    else TCollectionItem::Assign(Source);
  }
  std::string name;
  static inline int destroyed = 0;
};

// The lambda given to the base makes the new items, so what Add and Insert return is a TNamed and
// the static casts hold.
class TNamedList : public TCollection {
 public:
  TNamedList() : TCollection([](TCollection* c) -> TCollectionItem* { return new TNamed(c); }) {}
  TNamed* At(int i) const { return static_cast<TNamed*>(Items(i)); }
  int updates = 0;

 protected:
  void Update(TCollectionItem*) override { ++updates; }
};

std::string Names(const TNamedList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += list.At(i)->name + (i + 1 < list.Count() ? "," : "");
  return out;
}

}  // namespace

TEST(Collection, ItemsJoinMoveAndLeave) {
  TNamed::destroyed = 0;
  {
    TNamedList list;
    for (const char* n : {"a", "b", "c"}) static_cast<TNamed*>(list.Add())->name = n;
    EXPECT_EQ(list.At(1)->Index(), 1);
    EXPECT_EQ(list.At(2)->Collection(), &list);
    EXPECT_EQ(list.At(2)->GetOwner(), &list);
    const int idOfB = list.At(1)->ID();

    list.At(2)->SetIndex(0);
    EXPECT_EQ(Names(list), "c,a,b");
    static_cast<TNamed*>(list.Insert(1))->name = "d";
    EXPECT_EQ(Names(list), "c,d,a,b");
    EXPECT_EQ(list.FindItemID(idOfB)->Index(), 3);

    list.Delete(0);
    EXPECT_EQ(TNamed::destroyed, 1);
    delete list.At(0);  // an item freed on its own leaves the list
    EXPECT_EQ(Names(list), "a,b");
    EXPECT_THROW(list.Items(2), EListError);

    TNamed* moved = list.At(0);
    TNamedList other;
    moved->SetCollection(&other);
    EXPECT_EQ(Names(list), "b");
    EXPECT_EQ(Names(other), "a");

    // A baseline, since the changes above may have called Update too; the two Adds then come out
    // as one call at EndUpdate.
    const int before = list.updates;
    list.BeginUpdate();
    list.Add();
    list.Add();
    EXPECT_EQ(list.updates, before);
    list.EndUpdate();
    EXPECT_EQ(list.updates, before + 1);
  }
  // Six are a, b, c, d and two unnamed: c and d went above, a goes with other, b and the unnamed
  // two with list.
  EXPECT_EQ(TNamed::destroyed, 6);  // the collections freed what they held
}

TEST(Collection, AssignCopiesItemByItem) {
  TNamedList a, b;
  for (const char* n : {"x", "y"}) static_cast<TNamed*>(a.Add())->name = n;
  // This item must go: if Assign kept it, Names would give ",x,y".
  b.Add();
  b.Assign(&a);
  EXPECT_EQ(Names(b), "x,y");
  EXPECT_NE(b.At(0), a.At(0));
  EXPECT_THROW(a.At(0)->Assign(&b), EConvertError);
}
