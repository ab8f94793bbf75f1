// Field definitions: lookup ignoring case, numbering, and the duplicate-name
// refusal of adds and renames.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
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
