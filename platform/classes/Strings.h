// TStrings: an ordered list of texts with the update mode (BeginUpdate /
// EndUpdate), change events, name=value access and the whole list as one
// text of lines. Lists of names, the SQL lines of a query and the like are
// handed around as TStrings.
#pragma once

#include <vector>

#include "classes/ListError.h"
#include "classes/Persistent.h"
#include "classes/UpdateScope.h"
#include "component/Object.h"
#include "text/UnicodeText.h"

class TStrings : public TPersistent {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raise EStringListError "List index out of bounds (%d)" outside 0..Count-1.
  const UnicodeString& Strings(int Index) const;
  void SetStrings(int Index, const UnicodeString& S);
  const UnicodeString& operator[](int Index) const { return Strings(Index); }

  // Appends S and answers its index.
  int Add(const UnicodeString& S);
  void Append(const UnicodeString& S) { Add(S); }
  void Insert(int Index, const UnicodeString& S);  // Index may equal Count
  void Delete(int Index);
  void Clear();
  void AddStrings(const TStrings& Strings);
  // Copies the lines of another TStrings; anything else goes to the base.
  void Assign(const TPersistent* Source) override;

  // The first index of S, or -1. Without CaseSensitive (the default) texts
  // that differ only in letter case are equal, by the user's locale.
  int IndexOf(const UnicodeString& S) const;
  // Lines of the form name=value: the name and value of one line (empty
  // when the line has no separator), the first line of a name, or -1.
  UnicodeString Names(int Index) const;
  UnicodeString ValueFromIndex(int Index) const;
  int IndexOfName(const UnicodeString& Name) const;
  // The value of the first line of that name; empty when there is none.
  UnicodeString Values(const UnicodeString& Name) const;

  // The lines, each followed by LineBreak. Writing splits the text at
  // carriage returns, line feeds and their pairs, in one update; a final
  // line break does not add an empty line.
  UnicodeString Text() const;
  void SetText(std::u16string_view Text);

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  const UnicodeString& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const UnicodeString& Value) { FLineBreak = Value; }
  char16_t NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char16_t Value) { FNameValueSeparator = Value; }

  // Update mode: while UpdateCount is above zero no change events fire.
  // The first BeginUpdate fires OnChanging, the EndUpdate that ends the
  // mode fires OnChange once, whether or not anything changed.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Outside update mode, OnChanging fires before and OnChange after every
  // change of the lines.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

  bool Equals(const TStrings& Other) const { return FItems == Other.FItems; }
  std::vector<UnicodeString>::const_iterator begin() const { return FItems.begin(); }
  std::vector<UnicodeString>::const_iterator end() const { return FItems.end(); }

  UnicodeString ClassName() const override { return u"TStrings"; }

 private:
  void Changing();
  void Changed();
  void CheckIndex(int Index, int Limit) const;
  bool SameString(const UnicodeString& a, const UnicodeString& b) const;

  std::vector<UnicodeString> FItems;
  int FUpdateCount = 0;
  bool FCaseSensitive = false;
  UnicodeString FLineBreak = u"\r\n";
  char16_t FNameValueSeparator = u'=';
};

