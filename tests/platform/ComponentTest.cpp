/*
 * Checks how components own and notify one another, and how a database error names its component.
 * An owner frees its components, passes the design state on to them and tells them when one of
 * them is removed; FreeNotification does the last for components without a common owner. Watcher
 * records the removals, and Tracked counts destructions.
 */
#include <gtest/gtest.h>

#include "component/Component.h"
#include "db/DatabaseError.h"

namespace {

// Remembers the components it was told were removed.
class Watcher : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> removed;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove) removed.push_back(c);
    TComponent::Notification(c, op);
  }
};

class Tracked : public TComponent {
 public:
  Tracked(TComponent* owner, int* destroyed) : TComponent(owner), destroyed_(destroyed) {}
  ~Tracked() override { ++*destroyed_; }

 private:
  // Points to the test's counter, which must outlive this object: a member could not be read after
  // the delete.
  int* destroyed_;
};

TEST(Component, OwnerFreesWhatItOwns) {
  int destroyed = 0;
  auto* form = new TComponent();
  new Tracked(form, &destroyed);
  new Tracked(form, &destroyed);
  EXPECT_EQ(form->ComponentCount(), 2);
  delete form;
  EXPECT_EQ(destroyed, 2);
}

TEST(Component, FreeNotificationTellsAboutRemoval) {
  Watcher watcher;
  auto* other = new TComponent();
  watcher.FreeNotification(other);
  delete other;
  ASSERT_EQ(watcher.removed.size(), 1u);
  EXPECT_EQ(watcher.removed[0], other);
}

TEST(Component, SiblingsLearnOfARemovalThroughTheOwner) {
  TComponent form;
  // No FreeNotification is asked for here. form is on the stack and frees the watcher.
  auto* watcher = new Watcher(&form);
  auto* sibling = new TComponent(&form);
  delete sibling;
  ASSERT_EQ(watcher->removed.size(), 1u);
  EXPECT_EQ(watcher->removed[0], sibling);
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Component, DesigningPassesToOwnedComponents) {
  TComponent form;
  auto* child = new TComponent(&form);
  form.SetDesigning(true);
  EXPECT_TRUE(child->HasState(csDesigning));
  // Made after SetDesigning, so it must take the state from its owner when it joins.
  auto* later = new TComponent(&form);
  EXPECT_TRUE(later->HasState(csDesigning));
}

TEST(DatabaseError, NamesTheComponentAndItsOwner) {
  struct Case {
    const char16_t* owner;
    const char16_t* name;
    const char16_t* expected;
  } cases[] = {
      {u"", u"", u"boom"},
      {u"", u"dbUpd", u"dbUpd: boom"},
      {u"Form1", u"dbUpd", u"Form1.dbUpd: boom"},
  };
  // An empty name leaves out its separator as well: no owner name gives no dot, no component name
  // no colon.
  for (const auto& c : cases) {
    TComponent owner;
    owner.SetName(c.owner);
    auto* comp = new TComponent(&owner);
    comp->SetName(c.name);
    try {
      DatabaseError(u"boom", comp);
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.expected);
    }
  }
}

}  // namespace
