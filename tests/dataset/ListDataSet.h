// A small bidirectional dataset over a list of optional integers, with one
// field N: enough to drive the framework's navigation, bookmarks, events
// and links without an engine.
#pragma once

#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"

// Serves rows to TDataSet by index instead of copying their values. A record buffer and a bookmark
// both hold the row index as an int64_t: GetRecord moves FCursor and stores the index, and
// GetFieldData later uses the active buffer to look the value up in Rows. FCursor is -1 before the
// first row and equals the row count after the last. TRecordingLink stands at the other end and
// counts the notifications that reach a link.
class TListDataSet : public TDataSet {
 public:
  explicit TListDataSet(std::vector<std::optional<int>> rows = {}, TComponent* AOwner = nullptr)
      : TDataSet(AOwner), Rows(std::move(rows)) {}
  // Closes here because the overrides used by closing are gone once the base destructor runs.
  ~TListDataSet() override { Close(); }

  std::vector<std::optional<int>> Rows;
  bool Modifiable = false;
  bool FailOpen = false;
  TDataSource* Master = nullptr;

  void SetForwardOnly(bool value) { SetUniDirectional(value); }
  int Value() { return FieldByName(u"N")->AsInteger(); }
  // The size is tested first, since IndexOf reads eight bytes and an empty bookmark has none.
  bool BookmarkValid(const TBookmark& bookmark) override {
    return bookmark.size() == sizeof(int64_t) && IndexOf(bookmark.data()) < static_cast<int64_t>(Rows.size());
  }

 protected:
  void InternalOpen() override {
    if (FailOpen) throw std::runtime_error("cannot open");
    FOpen = true;
    FCursor = -1;
    // The definitions are rebuilt on each open; without the clear, a second open would add N again
    // and be refused as a duplicate.
    FieldDefs().Clear();
    FieldDefs().Add(u"N", ftInteger);
    // Fields attached beforehand are kept and only bound; default ones are made just for an empty
    // list.
    if (Fields().Count() == 0) CreateFields();
    BindFields(true);
  }
  void InternalClose() override {
    FOpen = false;
    if (DefaultFields()) DestroyFields();
  }
  bool IsCursorOpen() const override { return FOpen; }
  TRecordBuffer AllocRecordBuffer() override { return new uint8_t[sizeof(int64_t)]; }
  void FreeRecordBuffer(TRecordBuffer& buffer) override {
    delete[] buffer;
    buffer = nullptr;
  }
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override {
    // Any result other than grOK leaves the buffer unwritten.
    const TGetResult result = MoveListCursor(FCursor, static_cast<int64_t>(Rows.size()), mode);
    if (result != grOK) return result;
    const int64_t index = FCursor;
    std::memcpy(buffer, &index, sizeof index);
    return grOK;
  }
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = static_cast<int64_t>(Rows.size()); }
  void InternalSetToRecord(TRecordBuffer buffer) override { FCursor = IndexOf(buffer); }
  void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) override {
    data.assign(buffer, buffer + sizeof(int64_t));
  }
  void InternalGotoBookmark(const TBookmark& bookmark) override { FCursor = IndexOf(bookmark.data()); }
  bool GetFieldData(TField* field, void* buffer, bool) override {
    const std::optional<int>& value = Rows.at(static_cast<size_t>(IndexOf(ActiveBuffer())));
    if (!value) return false;
    // A null buffer asks only whether there is a value.
    if (buffer != nullptr) std::memcpy(buffer, &*value, sizeof(int));
    return true;
  }
  bool GetCanModify() override { return Modifiable; }
  TDataSource* GetDataSource() override { return Master; }

 private:
  static int64_t IndexOf(const uint8_t* buffer) {
    int64_t index = 0;
    // Copied rather than cast, because a byte buffer or bookmark need not be aligned for int64_t.
    std::memcpy(&index, buffer, sizeof index);
    return index;
  }
  bool FOpen = false;
  int64_t FCursor = -1;
};

// A data link that records what it is told.
class TRecordingLink : public TDataLink {
 public:
  int ActiveChanges = 0;
  int RecordChanges = 0;  // record changes without a field (moves, reloads)
  int BrowseChecks = 0;

 protected:
  void ActiveChanged() override { ++ActiveChanges; }
  void RecordChanged(TField* field) override {
    if (field == nullptr) ++RecordChanges;
  }
  void CheckBrowseMode() override { ++BrowseChecks; }
};
