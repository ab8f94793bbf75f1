// Fuzzes the message of a failed engine result (FormatSQLiteError, which
// CheckSQLiteResult raises): any result code, engine message, error offset,
// command label and SQL bytes; and, in engine mode, SQL that the engine
// itself refuses, with the engine's own offset and message.
//
// Input: the first line holds the result code and the error offset
// ("1 14"), or the word "engine"; the second line the command label, the
// third the engine message; the rest of the input is the SQL text (any
// bytes). In engine mode the second and third lines are not used and the
// SQL is prepared on a memory database.
#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "FuzzDatabase.h"
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "qx_SQLite3Utils.h"

namespace {

bool IsBreak(char c) { return c == ' ' || c == '\r' || c == '\n'; }

std::string_view TrimBreaks(std::string_view sql) {
  while (!sql.empty() && IsBreak(sql.front())) sql.remove_prefix(1);
  while (!sql.empty() && IsBreak(sql.back())) sql.remove_suffix(1);
  return sql;
}

// The message holds, in order: the head with code and engine message, the
// position when one is shown, the command, and the SQL without its leading
// and trailing blanks and line breaks, with the marker " <error>" inserted
// once when a position is shown. Decoding the SQL with the marker must give
// the decoded SQL with the marker inserted: the marker never splits a
// character.
void CheckMessage(const UnicodeString& message, int code, const UnicodeString& engineMessage,
                  const UnicodeString& command, std::string_view sql) {
  const UnicodeString head = u"SQLite3 error " + IntToStr(code) + u"\r\n\r\n" + engineMessage;
  fuzz::Require(message.rfind(head, 0) == 0, "the message starts with the code and the engine's message");
  const std::string_view trimmed = TrimBreaks(sql);
  if (trimmed.empty()) {
    fuzz::Require(message == head + u", executing command " + command + u"!",
                  "without SQL the message is the short form");
    return;
  }
  size_t at = head.size();
  const UnicodeString positionText = u" at position ";
  const bool positioned = message.compare(at, positionText.size(), positionText) == 0;
  if (positioned) {
    at += positionText.size();
    const size_t digits = at;
    while (at < message.size() && message[at] >= u'0' && message[at] <= u'9') ++at;
    fuzz::Require(at > digits, "a shown position is a number");
  }
  const UnicodeString middle = u", executing command " + command + u"!\r\n\r\n";
  fuzz::Require(message.compare(at, middle.size(), middle) == 0, "the command follows the position");
  const UnicodeString shown = message.substr(at + middle.size());
  const UnicodeString decoded = Utf8ToString(trimmed);
  if (!positioned) {
    fuzz::Require(shown == decoded, "without a position the SQL is shown unmarked");
    return;
  }
  const UnicodeString marker = u" <error>";
  bool found = false;
  for (size_t m = shown.find(marker); m != UnicodeString::npos && !found; m = shown.find(marker, m + 1))
    found = shown.substr(0, m) + shown.substr(m + marker.size()) == decoded;
  fuzz::Require(found, "the marked SQL is the SQL with the marker between two characters");
}

void CheckFormatter(std::string_view input) {
  const std::string_view numbers = fuzz::TakeLine(input);
  const int code = static_cast<int>(fuzz::LeadingInteger(numbers));
  const size_t blank = numbers.find(' ');
  const long long offset = blank == std::string_view::npos ? 0 : fuzz::LeadingInteger(numbers.substr(blank));
  const int clampedOffset = static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, offset)));
  const UnicodeString command = Utf8ToString(fuzz::TakeLine(input));
  const UnicodeString engineMessage = Utf8ToString(fuzz::TakeLine(input));
  CheckMessage(FormatSQLiteError(code, engineMessage, clampedOffset, command, input), code, engineMessage, command,
               input);
}

// Prepares the SQL; when the engine refuses it, the raised message is the
// formatter's, with the engine's offset put where the SQL fails.
void CheckEngine(std::string_view input) {
  TSQLite3Database& db = fuzz::MemoryDatabase();
  const UnicodeString sql = Utf8ToString(input);
  TSQLite3Stmt stmt(&db);
  try {
    stmt.Prepare(sql);
  } catch (const Exception& e) {
    const UnicodeString engineMessage = Utf8ToString(sqlite3_errmsg(db.Handle()));
    CheckMessage(e.Message(), stmt.LastResult(), engineMessage, u"prepare_v2", StringToUtf8(sql));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::InputText(data, size);
  if (input.rfind("engine\n", 0) == 0) {
    fuzz::TakeLine(input);
    fuzz::TakeLine(input);
    fuzz::TakeLine(input);
    CheckEngine(input);
  } else {
    CheckFormatter(input);
  }
  return 0;
}
