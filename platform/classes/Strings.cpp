/*
 * Holds a list of strings and reads it as lines, as name and value pairs, or as one text. An edit
 * checks its index, then calls Changing, alters FItems and calls Changed, so a bad index raises
 * before any event. Inside BeginUpdate and EndUpdate those events are silent, and the outermost
 * pair calls OnChanging and OnChange once each.
 */
#include "classes/Strings.h"

#include "text/LocaleCompare.h"

// Limit itself is allowed: Insert passes Count() so that it can append, the others Count() - 1,
// which is -1 for an empty list and refuses every index.
void TStrings::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index > Limit) ListIndexError<EStringListError>(Index);
}

const UnicodeString& TStrings::Strings(int Index) const {
  CheckIndex(Index, Count() - 1);
  return FItems[static_cast<size_t>(Index)];
}

void TStrings::SetStrings(int Index, const UnicodeString& S) {
  CheckIndex(Index, Count() - 1);
  Changing();
  FItems[static_cast<size_t>(Index)] = S;
  Changed();
}

int TStrings::Add(const UnicodeString& S) {
  Insert(Count(), S);
  return Count() - 1;
}

void TStrings::Insert(int Index, const UnicodeString& S) {
  CheckIndex(Index, Count());
  Changing();
  FItems.insert(FItems.begin() + Index, S);
  Changed();
}

void TStrings::Delete(int Index) {
  CheckIndex(Index, Count() - 1);
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStrings::Clear() {
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStrings::AddStrings(const TStrings& Strings) {
  WithUpdate(*this, [&] {
    for (const UnicodeString& s : Strings.FItems) Add(s);
  });
}

void TStrings::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TStrings*>(Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  FItems = other->FItems;
  FCaseSensitive = other->FCaseSensitive;
  FLineBreak = other->FLineBreak;
  FNameValueSeparator = other->FNameValueSeparator;
  EndUpdate();
}

bool TStrings::SameString(const UnicodeString& a, const UnicodeString& b) const {
  if (FCaseSensitive) return a == b;
  return a == b || CompareStringLocale(a.data(), a.size(), b.data(), b.size(), true) == 0;
}

int TStrings::IndexOf(const UnicodeString& S) const {
  for (int i = 0; i < Count(); ++i)
    if (SameString(FItems[static_cast<size_t>(i)], S)) return i;
  return -1;
}

UnicodeString TStrings::Names(int Index) const {
  const UnicodeString& line = Strings(Index);
  // The first separator splits the line: with "=", "a=b=c" has the name "a" and the value "b=c".
  size_t at = line.find(FNameValueSeparator);
  return at == UnicodeString::npos ? UnicodeString() : line.substr(0, at);
}

UnicodeString TStrings::ValueFromIndex(int Index) const {
  const UnicodeString& line = Strings(Index);
  size_t at = line.find(FNameValueSeparator);
  return at == UnicodeString::npos ? UnicodeString() : line.substr(at + 1);
}

int TStrings::IndexOfName(const UnicodeString& Name) const {
  for (int i = 0; i < Count(); ++i) {
    const UnicodeString& line = FItems[static_cast<size_t>(i)];
    size_t at = line.find(FNameValueSeparator);
    // A line without a separator has no name, so it does not match even an empty Name.
    if (at != UnicodeString::npos && SameString(line.substr(0, at), Name)) return i;
  }
  return -1;
}

UnicodeString TStrings::Values(const UnicodeString& Name) const {
  int i = IndexOfName(Name);
  // A missing name and an empty value give the same empty result.
  return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

UnicodeString TStrings::Text() const {
  UnicodeString out;
  for (const UnicodeString& s : FItems) {
    out += s;
    out += FLineBreak;
  }
  return out;
}

void TStrings::SetText(std::u16string_view Text) {
  WithUpdate(*this, [&] {
    Clear();
    size_t start = 0;
    // A break at the very end adds no empty line: "a\n" gives one line, "a\n\nb" gives "a", "" and
    // "b".
    while (start < Text.size()) {
      size_t end = Text.find_first_of(u"\r\n", start);
      if (end == std::u16string_view::npos) {
        Add(UnicodeString(Text.substr(start)));
        break;
      }
      Add(UnicodeString(Text.substr(start, end - start)));
      start = end + 1;
      // CR followed by LF counts as one break.
      if (Text[end] == u'\r' && start < Text.size() && Text[start] == u'\n') ++start;
    }
  });
}

void TStrings::BeginUpdate() {
  // The count is already 1 when the handler runs, so edits made inside it raise no further events.
  if (FUpdateCount++ == 0 && OnChanging) OnChanging(this);
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && OnChange) OnChange(this);
}

void TStrings::Changing() {
  if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

void TStrings::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}
