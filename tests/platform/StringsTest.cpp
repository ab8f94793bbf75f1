// TStrings: lines, name=value access, the whole text, update mode and
// change events.
#include <gtest/gtest.h>

#include "classes/Strings.h"

namespace {

std::string Utf8(const UnicodeString& s) { return StringToUtf8(s); }

}  // namespace

TEST(Strings, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"", {}},
      {u"one", {u"one"}},
      {u"one\r\n", {u"one"}},
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {u"\r\n", {u""}},
  };
  TStrings list;
  for (const Case& c : cases) {
    // The same list serves every case, so SetText has to replace the earlier lines rather than add
    // to them. A break ends a line instead of separating two, which is why "\r\n" alone gives one
    // empty line and "one\r\n" gives no second.
    list.SetText(c.text);
    std::vector<std::u16string> got(list.begin(), list.end());
    EXPECT_EQ(got, c.lines) << Utf8(c.text);
  }
  list.SetText(u"select *\nfrom T");
  // Text writes CR LF after each line, the last included, whichever break was read.
  EXPECT_EQ(Utf8(list.Text()), "select *\r\nfrom T\r\n");
}

TEST(Strings, LookupIgnoresCaseUnlessAskedNot) {
  TStrings list;
  list.Add(u"main=/data/a.db3");
  list.Add(u"\u010Cebela=:memory:");
  list.Add(u"plain");
  EXPECT_EQ(list.IndexOf(u"PLAIN"), 2);
  EXPECT_EQ(list.IndexOfName(u"MAIN"), 0);
  EXPECT_EQ(list.IndexOfName(u"\u010Debela"), 1);  // case beyond ASCII
  EXPECT_EQ(list.IndexOfName(u"plain"), -1);       // no separator, no name
  EXPECT_EQ(Utf8(list.Values(u"main")), "/data/a.db3");
  EXPECT_EQ(Utf8(list.Names(2)), "");
  EXPECT_EQ(Utf8(list.ValueFromIndex(1)), ":memory:");
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"PLAIN"), -1);
  EXPECT_EQ(list.IndexOfName(u"main"), 0);
}

TEST(Strings, UpdateModeHoldsBackChangeEvents) {
  TStrings list;
  int changing = 0, changed = 0;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject*) { ++changed; };
  list.Add(u"a");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);

  list.BeginUpdate();
  // Updates nest: the inner EndUpdate brings the count from 2 to 1 and stays silent, and only the
  // outer one reports the three edits as a single change.
  list.BeginUpdate();
  list.Clear();
  list.Add(u"b");
  list.Insert(0, u"c");
  list.EndUpdate();
  EXPECT_EQ(changed, 1);
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(list.UpdateCount(), 0);

  // The exception from Strings(9) must still end the update, or the count would stay at 1 and hold
  // back later events. Nothing is rolled back: "d" joins "c" and "b", hence three lines and one
  // more change event.
  EXPECT_THROW(WithUpdate(list, [&] {
                 list.Add(u"d");
                 list.Strings(9);
               }),
               EStringListError);
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(list.Count(), 3);
}

TEST(Strings, IndexErrorsAndCopies) {
  TStrings list;
  list.Add(u"x");
  try {
    list.Delete(1);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW(list.Insert(2, u"y"), EStringListError);
  // An index equal to the count is refused by Delete but appends with Insert.
  list.Insert(1, u"y");

  TStrings copy;
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(list));
  copy.AddStrings(list);
  EXPECT_EQ(copy.Count(), 4);
  // The copy holds its own lines, so replacing one leaves the source as it was.
  copy.SetStrings(0, u"z");
  EXPECT_EQ(Utf8(copy[0]), "z");
  EXPECT_EQ(Utf8(list[0]), "x");
  EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}
