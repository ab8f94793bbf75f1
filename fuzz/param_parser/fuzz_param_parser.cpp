// Fuzzes the SQL parameter marker parser (TParams::ParseSQL) and the query
// that runs it whenever its SQL lines change.
//
// Input: the SQL text, in UTF-8.
#include <algorithm>

#include "FuzzDatabase.h"
#include "FuzzSupport.h"
#include "classes/Strings.h"
#include "db/Params.h"
#include "qx_SQLite3Query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const UnicodeString sql = Utf8ToString(fuzz::InputText(data, size));

  // Creating the entries does not change the text that the engine sees.
  TParams created;
  const UnicodeString parsed = created.ParseSQL(sql, true);
  TParams untouched;
  fuzz::Require(untouched.ParseSQL(sql, false) == parsed, "creating entries leaves the text alone");
  fuzz::Require(untouched.Count() == 0, "without DoCreate no entry is made");
  // Every marker becomes one question mark and "::" one colon, so the text
  // never grows, and there are at least as many question marks as entries.
  fuzz::Require(parsed.size() <= sql.size(), "the parsed text is no longer than the SQL");
  fuzz::Require(std::count(parsed.begin(), parsed.end(), u'?') >= created.Count(), "one question mark per entry");
  for (int i = 0; i < created.Count(); ++i)
    fuzz::Require(created[i].Name().size() < sql.size(), "an entry's name is part of the SQL");

  // The query parses its lines, joined, the same way; entry i binds to
  // marker i + 1.
  TSQLite3Query query;
  query.SetDatabase(&fuzz::MemoryDatabase());
  query.SQL().SetText(sql);
  TParams expected;
  expected.ParseSQL(query.SQL().Text(), true);
  fuzz::Require(query.Params().Count() == expected.Count(), "the query makes one entry per marker of its lines");
  for (int i = 0; i < expected.Count(); ++i)
    fuzz::Require(query.Params()[i].Name() == expected[i].Name(), "the query's entries follow the markers");
  return 0;
}
