// The Slovenian texts of the standard dialogs: 28 records of DialogTexts are
// redirected to Slovenian replacements once, while the program starts and
// before any dialog exists, so that every message shows Slovenian titles
// and buttons.
#pragma once

#include "DialogTexts.h"

// One row of the replacement table.
struct TDialogTextReplacement {
  PResStringRec Record;
  const char16_t* Text;
};

// The table, in the order it is applied.
inline constexpr int DialogTextReplacementCount = 28;
extern const TDialogTextReplacement DialogTextReplacements[DialogTextReplacementCount];

// Redirects the record to NewValue, which must live as long as the process.
// False, with nothing changed, when the record is missing. A missing text
// is a programming error: EAssertionFailed "ChangeResourceString: NewValue
// must be <> nil".
bool ChangeResourceString(PResStringRec ResStringRec, const char16_t* NewValue);

// Applies the whole table with ChangeResourceString; the results are not
// examined. Applying it again changes nothing.
void LocalizeDialogTexts();
