// The dataset framework over a small list dataset: navigation, forward-only
// refusals, events, bookmarks, checks, controls and links.
#include <gtest/gtest.h>

#include <string>

#include "ListDataSet.h"
#include "core/Exceptions.h"

namespace {

// Runs the dataset framework through TListDataSet, whose rows are the integers given at
// construction, and checks positions, states, event order and error texts. ErrorOf and Message
// turn an exception into its text, so a refusal can be compared word for word, including the
// dataset name in front. For the control and link tests a TDataSource joins the dataset to a
// TRecordingLink, whose counters show which notifications arrived.
std::string Message(const std::exception& e) { return e.what(); }

// Gives back the text of the std::exception thrown by f. A call that does not throw yields "(no
// error)", so a missing refusal shows up as a plain text mismatch.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return Message(e);
  }
  return "(no error)";
}

TEST(DataSetNavigation, OpenStandsOnTheFirstRecordAndNextWalksToTheEnd) {
  TListDataSet ds({10, 20, 30});
  ds.Open();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  std::vector<int> seen;
  for (; !ds.Eof(); ds.Next()) seen.push_back(ds.Value());
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
  // At the end the last record stays current.
  EXPECT_EQ(ds.Value(), 30);
  // Already at the end, so nothing is left to move over and the distance is 0.
  EXPECT_EQ(ds.MoveBy(1), 0);
}

TEST(DataSetNavigation, BidirectionalMovesBackAndJumpsToEitherEnd) {
  TListDataSet ds({1, 2, 3, 4});
  ds.Open();
  EXPECT_EQ(ds.MoveBy(2), 2);
  EXPECT_EQ(ds.Value(), 3);
  ds.Prior();
  EXPECT_EQ(ds.Value(), 2);
  // Only one record lies before record 2, so the result is -1 and not -5. Running into the start
  // is what sets Bof.
  EXPECT_EQ(ds.MoveBy(-5), -1);
  EXPECT_TRUE(ds.Bof());
  ds.Last();
  EXPECT_EQ(ds.Value(), 4);
  EXPECT_TRUE(ds.Eof());
  ds.First();
  EXPECT_EQ(ds.Value(), 1);
  EXPECT_TRUE(ds.Bof());
}

TEST(DataSetNavigation, EmptyDataSetIsAtBothEnds) {
  TListDataSet ds;
  ds.Open();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_TRUE(ds.IsEmpty());
  // The null has to come without a call to GetFieldData, because its Rows.at would throw on an
  // empty list.
  EXPECT_TRUE(ds.FieldByName(u"N")->IsNull());
}

TEST(DataSetNavigation, ForwardOnlyRefusesEveryBackwardMoveAndStaysUsable) {
  TListDataSet ds({1, 2, 3});
  ds.SetName(u"quList");
  ds.SetForwardOnly(true);
  ds.Open();
  ds.First();  // still on the first record: allowed
  ds.Next();
  const std::string refused = "quList: Operation not allowed on a unidirectional dataset";
  EXPECT_EQ(ErrorOf([&] { ds.Prior(); }), refused);
  EXPECT_EQ(ErrorOf([&] { ds.MoveBy(-1); }), refused);
  EXPECT_EQ(ErrorOf([&] { ds.First(); }), refused);
  EXPECT_EQ(ErrorOf([&] { ds.Last(); }), refused);
  EXPECT_EQ(ErrorOf([&] { ds.GetBookmark(); }), refused);
  // This one-byte bookmark has the wrong size too, but the direction is refused first, as the text
  // shows.
  EXPECT_EQ(ErrorOf([&] { ds.GotoBookmark(TBookmark{1}); }), refused);
  EXPECT_FALSE(ds.BookmarkValid(TBookmark{}));
  // None of the refused calls has moved the cursor, and walking forward still works.
  EXPECT_EQ(ds.Value(), 2);
  ds.Next();
  EXPECT_EQ(ds.Value(), 3);
}

TEST(DataSetBookmarks, GotoBookmarkReturnsToTheMarkedRecord) {
  TListDataSet ds({5, 6, 7});
  ds.Open();
  ds.Next();
  TBookmark mark = ds.GetBookmark();
  ASSERT_TRUE(ds.BookmarkValid(mark));
  ds.Next();
  EXPECT_EQ(ds.Value(), 7);
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.Value(), 6);
  ds.FreeBookmark(mark);
  EXPECT_TRUE(mark.empty());
}

TEST(DataSetEvents, OpenScrollRefreshAndCloseFireInOrder) {
  TListDataSet ds({1, 2});
  std::vector<std::string> log;
  // Makes a handler that appends its event's name to the shared log; the name is captured by value
  // because each handler outlives the call that made it.
  auto record = [&log](const char* name) { return [&log, name](TDataSet*) { log.push_back(name); }; };
  ds.BeforeOpen = record("BeforeOpen");
  ds.AfterOpen = record("AfterOpen");
  ds.BeforeScroll = record("BeforeScroll");
  ds.AfterScroll = record("AfterScroll");
  ds.BeforeRefresh = record("BeforeRefresh");
  ds.AfterRefresh = record("AfterRefresh");
  ds.BeforeClose = record("BeforeClose");
  ds.AfterClose = record("AfterClose");
  ds.Open();
  ds.Next();
  ds.Refresh();
  ds.Close();
  // Open ends by moving to the first record, which fires AfterScroll without a BeforeScroll. Next
  // fires the pair, and Refresh and Close add no scroll events.
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeScroll", "AfterScroll",
                                           "BeforeRefresh", "AfterRefresh", "BeforeClose", "AfterClose"}));
}

TEST(DataSetChecks, EditInsertAndDeleteAreRefusedWhenTheDataSetCannotModify) {
  TListDataSet ds({1});
  ds.SetName(u"quList");
  ds.Open();
  // Modifiable is false by default, so GetCanModify refuses all three calls. They must fail before
  // the state changes, or the dataset would be left in a half-begun edit.
  const std::string refused = "quList: Cannot modify a read-only dataset";
  EXPECT_EQ(ErrorOf([&] { ds.Edit(); }), refused);
  EXPECT_EQ(ErrorOf([&] { ds.Insert(); }), refused);
  EXPECT_EQ(ErrorOf([&] { ds.Delete(); }), refused);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.Value(), 1);
}

TEST(DataSetChecks, CheckInactiveAndCheckActiveNameTheDataSet) {
  TListDataSet ds({1});
  ds.SetName(u"quList");
  EXPECT_EQ(ErrorOf([&] { ds.CheckBrowseMode(); }), "quList: Cannot perform this operation on a closed dataset");
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.CheckInactive(); }), "quList: Cannot perform this operation on an open dataset");
}

TEST(DataSetChecks, AFailedOpenLeavesTheDataSetClosedAndOpenable) {
  TListDataSet ds({1});
  // Makes InternalOpen throw before it marks the cursor as open. Open must put the state back and
  // let the original exception type through.
  ds.FailOpen = true;
  EXPECT_THROW(ds.Open(), std::runtime_error);
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.State(), dsInactive);
  ds.FailOpen = false;
  ds.Open();
  EXPECT_EQ(ds.Value(), 1);
}

TEST(DataSetFields, DefaultFieldsComeAndGoWithTheOpenPersistentOnesStay) {
  TListDataSet ds({1});
  ds.Open();
  ASSERT_EQ(ds.FieldCount(), 1);
  EXPECT_EQ(ds.Fields()[0]->FieldNo(), 1);
  ds.Close();
  EXPECT_EQ(ds.FieldCount(), 0);

  auto* persistent = new TIntegerField(&ds);
  // The lower-case name must still bind to the definition N, since names match regardless of case.
  persistent->SetFieldName(u"n");
  persistent->SetDataSet(&ds);
  // The field list is not empty, so InternalOpen skips CreateFields and only binds. The count
  // stays 1, and closing keeps the field.
  ds.Open();
  ASSERT_EQ(ds.FieldCount(), 1);
  EXPECT_EQ(ds.Fields()[0], persistent);
  EXPECT_EQ(persistent->AsInteger(), 1);
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName(u"missing"); }), "Field 'missing' not found");
  ds.Close();
  EXPECT_EQ(ds.FieldCount(), 1);
}

TEST(DataSetFields, TypedGettersOfAnIntegerField) {
  // The second row is a null: std::nullopt makes GetFieldData return false.
  TListDataSet ds({42, std::nullopt});
  ds.Open();
  TField* n = ds.FieldByName(u"N");
  EXPECT_EQ(n->AsString(), u"42");
  EXPECT_EQ(n->AsLargeInt(), 42);
  EXPECT_DOUBLE_EQ(n->AsFloat(), 42.0);
  EXPECT_TRUE(n->AsBoolean());
  EXPECT_EQ(n->AsVariant().AsInteger(), 42);
  EXPECT_EQ(ErrorOf([&] { n->AsDateTime(); }), "Cannot access field 'N' as type DateTime");
  ds.Next();
  EXPECT_TRUE(n->IsNull());
  EXPECT_EQ(n->AsString(), u"");
  // On a null the plain getters fall back to an empty text and 0. Only IsNull and the variant can
  // tell it from a real 0.
  EXPECT_EQ(n->AsInteger(), 0);
  EXPECT_TRUE(n->AsVariant().IsNull());
}

TEST(DataSetControls, DisabledControlsHoldEventsBackUntilEnabled) {
  TListDataSet ds({1, 2, 3});
  TDataSource source;
  source.SetDataSet(&ds);
  TRecordingLink link;
  link.SetDataSource(&source);
  ds.Open();
  EXPECT_EQ(link.ActiveChanges, 1);
  EXPECT_TRUE(link.Active());

  const int before = link.RecordChanges;
  // The calls nest: after two disables the first EnableControls releases nothing, and only the
  // second lets notifications through.
  ds.DisableControls();
  ds.DisableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  ds.Next();
  ds.Next();
  ds.EnableControls();
  EXPECT_EQ(link.RecordChanges, before);
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  // The two moves made while disabled arrive as one change, not two.
  EXPECT_EQ(link.RecordChanges, before + 1);

  // Closing while disabled is told once the controls are enabled again.
  ds.DisableControls();
  ds.Close();
  // The link has not been told yet, so it still counts as active although the dataset is closed.
  EXPECT_TRUE(link.Active());
  ds.EnableControls();
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.ActiveChanges, 2);
}

TEST(DataSetLinks, MovesReachTheLinkAndCheckBrowseModeAsksIt) {
  TListDataSet ds({1, 2});
  TDataSource source;
  source.SetDataSet(&ds);
  TRecordingLink link;
  link.SetDataSource(&source);
  ds.Open();
  const int before = link.RecordChanges;
  ds.Next();
  EXPECT_EQ(link.RecordChanges, before + 1);
  const int checks = link.BrowseChecks;
  ds.CheckBrowseMode();
  EXPECT_EQ(link.BrowseChecks, checks + 1);
  // A disabled source tells its links that the dataset is gone.
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
}

TEST(DataSetLinks, ADataSourceRefusesADataSetThatLeadsBackToIt) {
  TListDataSet master({1}), detail({2});
  TDataSource masterSource, detailSource;
  masterSource.SetName(u"dsMaster");
  masterSource.SetDataSet(&master);
  detailSource.SetDataSet(&detail);
  // Builds the chain detail, masterSource, master: GetDataSource returns Master, which is how the
  // framework follows a detail to its source.
  detail.Master = &masterSource;
  // Making master follow detailSource would close the loop.
  EXPECT_TRUE(master.IsLinkedTo(&detailSource));
  EXPECT_TRUE(masterSource.IsLinkedTo(&detail));
  // The link has a direction. Detail depends on masterSource, but master has no source of its own.
  EXPECT_FALSE(masterSource.IsLinkedTo(&master));
  TDataSource loop;
  loop.SetName(u"dsLoop");
  TListDataSet third({3});
  // Third already follows loop, so giving loop the dataset third would close the circle. The
  // refusal must come before the assignment, leaving the source without a dataset.
  third.Master = &loop;
  EXPECT_EQ(ErrorOf([&] { loop.SetDataSet(&third); }), "dsLoop: Circular datalinks are not allowed");
  EXPECT_EQ(loop.DataSet(), nullptr);
}

TEST(DataSetLinks, LinksOutliveTheirSourceAndSourcesTheirDataSet) {
  TRecordingLink link;
  // On the heap so that it can be destroyed first, while still open, with the source and the link
  // alive. The source then goes at the end of the scope, before the link, and each survivor must
  // have dropped its pointer.
  auto* ds = new TListDataSet({1});
  {
    TDataSource source;
    source.SetDataSet(ds);
    link.SetDataSource(&source);
    ds->Open();
    EXPECT_TRUE(link.Active());
    delete ds;
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
  }
  EXPECT_EQ(link.DataSource(), nullptr);
}

}  // namespace
