// The platform's list of text lines: lines joined into one text and split
// from one, an update mode that holds back the change notice, and the
// notice itself (OnChange), which fires once per change outside the update
// mode and once when the outermost update ends.
#pragma once

#include <vector>

#include "component/Object.h"
#include "text/UnicodeText.h"

class TStrings : public TObject {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return static_cast<int>(FLines.size()); }
  const UnicodeString& Strings(int index) const { return FLines.at(static_cast<size_t>(index)); }
  const UnicodeString& operator[](int index) const { return Strings(index); }
  void SetStrings(int index, const UnicodeString& line);
  int Add(const UnicodeString& line);
  void Delete(int index);
  void Clear();
  // Takes over the lines of another list.
  void Assign(const TStrings& source);

  // The lines joined by line feeds (no line break after the last one).
  UnicodeString Text() const;
  // Splits at carriage return + line feed, carriage return or line feed.
  void SetText(std::u16string_view text);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  TNotifyEvent OnChange;

 private:
  void Changed();

  std::vector<UnicodeString> FLines;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

class TStringList : public TStrings {};
