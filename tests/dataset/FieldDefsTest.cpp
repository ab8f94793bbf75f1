// Field definitions: lookup ignoring case, numbering, and the duplicate-name
// refusal of adds and renames.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "ListDataSet.h"
#include "db/FieldDefs.h"

namespace {

TEST(FieldDefs, FindIgnoresCaseAlsoBeyondAscii) {
  TFieldDefs defs;
  defs.Add(u"ID", ftInteger);
  defs.Add(u"Šifra", ftString, 10, true);
  EXPECT_EQ(defs.IndexOf(u"id"), 0);
  EXPECT_EQ(defs.IndexOf(u"ŠIFRA"), 1);
  EXPECT_EQ(defs.IndexOf(u"šifra"), 1);
  EXPECT_EQ(defs.IndexOf(u"other"), -1);
  EXPECT_EQ(defs.Find(u"other"), nullptr);
  const TFieldDef& def = *defs.Find(u"ŠIFRA");
  EXPECT_EQ(def.FieldNo(), 2);
  EXPECT_EQ(def.Size(), 10);
  EXPECT_TRUE(def.Required());
}

TEST(FieldDefs, AddAndRenameRefuseATakenNameAndLeaveTheListAsItWas) {
  TFieldDefs defs;
  defs.Add(u"A", ftInteger);
  TFieldDef& b = defs.Add(u"B", ftInteger);
  try {
    b.SetName(u"a");
    FAIL() << "rename was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"Duplicate name 'a' in TFieldDefs");
  }
  EXPECT_EQ(b.Name(), u"B");
  EXPECT_THROW(defs.Add(u"b", ftString), EDatabaseError);
  EXPECT_EQ(defs.Count(), 2);
  // Its own name in another case is no conflict.
  b.SetName(u"b");
  EXPECT_EQ(b.Name(), u"b");
}

}  // namespace

// Default fields made into an empty list: each joins it once, in the order of
// the definitions and bound to its own; a definition without a field class
// fails naming the dataset, as it does when a field joins a list one at a
// time.
TEST(FieldDefs, DefaultFieldsFillAnEmptyListAndErrorsNameTheDataSet) {
  struct TDefsDataSet : TListDataSet {
    using TDataSet::BindFields;
    using TDataSet::CreateFields;
    using TDataSet::DestroyFields;
  } dataset;
  dataset.SetName(u"Query1");
  dataset.FieldDefs().Add(u"A", ftInteger);
  dataset.FieldDefs().Add(u"B", ftWideString, 20);
  dataset.CreateFields();
  dataset.BindFields(true);
  ASSERT_EQ(dataset.Fields().Count(), 2);
  EXPECT_EQ(dataset.Fields()[1]->FieldName(), u"B");
  EXPECT_EQ(dataset.Fields()[1]->FieldNo(), 2);
  EXPECT_EQ(dataset.Fields()[1]->DataSet(), &dataset);
  EXPECT_EQ(dataset.FindField(u"a"), dataset.Fields()[0]);
  dataset.DestroyFields();

  dataset.FieldDefs().Add(u"C", ftUnknown);
  try {
    dataset.CreateFields();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Query1: Field 'C' is of an unknown type");
  }
}
