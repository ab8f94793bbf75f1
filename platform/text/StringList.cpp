/*
 * Keeps text lines in a vector, and each edit ends in Changed, which calls OnChange at once or,
 * during an update, only sets a mark. EndUpdate turns that mark into a single notice when the
 * outermost update closes, so each BeginUpdate needs its EndUpdate.
 */
#include "text/StringList.h"

void TStrings::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (OnChange) OnChange(this);
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    // Cleared before the notice goes out, so an update begun inside the handler starts without an
    // old mark.
    FChangedInUpdate = false;
    Changed();
  }
}

void TStrings::SetStrings(int index, const UnicodeString& line) {
  FLines.at(static_cast<size_t>(index)) = line;
  Changed();
}

int TStrings::Add(const UnicodeString& line) {
  FLines.push_back(line);
  Changed();
  return Count() - 1;
}

void TStrings::Delete(int index) {
  FLines.erase(FLines.begin() + index);
  Changed();
}

void TStrings::Clear() {
  if (FLines.empty()) return;
  FLines.clear();
  Changed();
}

void TStrings::Assign(const TStrings& source) {
  if (&source == this) return;
  BeginUpdate();
  FLines = source.FLines;
  Changed();
  EndUpdate();
}

UnicodeString TStrings::Text() const {
  UnicodeString text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i > 0) text += u'\n';
    text += FLines[i];
  }
  return text;
}

void TStrings::SetText(std::u16string_view text) {
  BeginUpdate();
  FLines.clear();
  size_t start = 0;
  // A break at the end adds no empty line: "a\n" gives one line, "a\n\nb" three.
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      FLines.emplace_back(text.substr(start));
      break;
    }
    FLines.emplace_back(text.substr(start, end - start));
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
  Changed();
  EndUpdate();
}
