// Statement benchmark: the library's TSQLite3Stmt against the same loops on
// the raw engine API, in one run and on the same kind of file.
//
//   build/bin/bench_stmt [ROWS]        (default 1000000 rows, 3 rounds)
//
// Inserting: ROWS rows (an integer, a 20-character text, a double) through
// one prepared statement in one transaction. Reading: the rows back with
// the integer, the text as a UTF-16 string and the double. Prints the
// median time of each side and the ratio library / raw.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchSupport.h"
#include "qx_SQLite3.h"

namespace {

using bench::Check;
using bench::Median;
using bench::Seconds;

// 1000 distinct 20-character texts, reused in turn.
std::vector<std::u16string> MakeTexts() {
  // Each text is 9 fixed characters, 7 digits and 4 of padding: i = 0 gives
  // "text-čšž-1000000xxxx". Counting from 1000000 keeps the digits at seven up to 1000999, so the
  // resize always pads and never cuts off the part that makes a text distinct.
  std::vector<std::u16string> texts;
  for (int i = 0; i < 1000; ++i) {
    std::u16string t = u"text-\u010D\u0161\u017E-";
    std::u16string n = IntToStr(1000000 + i);
    t += n;
    t.resize(20, u'x');
    texts.push_back(t);
  }
  return texts;
}

// The file must not exist yet, since "create table" fails on a second T. Opening, creating,
// committing and closing all fall inside the measured time, as they do in LibraryInsert.
void RawInsert(const std::string& file, long rows, const std::vector<std::u16string>& texts) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db);
  Check(sqlite3_exec(db, "pragma synchronous=off; pragma temp_store=memory; create table T(i integer, s text, d real)",
                     nullptr, nullptr, nullptr), db);
  Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "insert into T values (?, ?, ?)", -1, &st, nullptr), db);
  for (long i = 0; i < rows; ++i) {
    // Row 1000 takes texts[0] again; an empty list would divide by zero.
    const std::u16string& t = texts[static_cast<size_t>(i) % texts.size()];
    Check(sqlite3_bind_int64(st, 1, i), db);
    // The length is in bytes, so 20 characters pass as 40. SQLITE_TRANSIENT makes SQLite take its
    // own copy.
    Check(sqlite3_bind_text16(st, 2, t.data(), static_cast<int>(t.size() * 2), SQLITE_TRANSIENT), db);
    Check(sqlite3_bind_double(st, 3, i * 0.5), db);
    Check(sqlite3_step(st), db);
    // Without the reset, the next row's binds would be refused with SQLITE_MISUSE.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

void LibraryInsert(const std::string& file, long rows, const std::vector<std::u16string>& texts) {
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file));
  db.Open();
  db.Execute(u"create table T(i integer, s text, d real)");
  db.StartTransaction();
  // Declared after db, so it is destroyed before the connection it points to.
  TSQLite3Stmt st(&db);
  st.Prepare(u"insert into T values (?, ?, ?)");
  for (long i = 0; i < rows; ++i) {
    st.Bind_Int64(1, i);
    st.Bind_Str(2, texts[static_cast<size_t>(i) % texts.size()]);
    st.Bind_Double(3, i * 0.5);
    st.StepAndReset();
  }
  st.Unprepare();
  db.Commit();
}

// Both readers add up what they read so that nothing is optimised away.
double RawRead(const std::string& file) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
  Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "select i, s, d from T", -1, &st, nullptr), db);
  double sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum += static_cast<double>(sqlite3_column_int64(st, 0));
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, 1));
    // The text call above comes first: it puts the value in UTF-16, and the byte count then refers
    // to that form (40 / 2 = 20 characters). The copy is needed because the next step invalidates
    // p.
    std::u16string s(p, static_cast<size_t>(sqlite3_column_bytes16(st, 1)) / 2);
    sum += static_cast<double>(s.size()) + sqlite3_column_double(st, 2);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return sum;
}

double LibraryRead(const std::string& file) {
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file));
  db.Open();
  TSQLite3Stmt st(&db);
  st.Prepare(u"select i, s, d from T");
  double sum = 0;
  while (st.Step() == SQLITE_ROW) {
    // Adds in the same order as RawRead, so the sums can match exactly. Row 2 gives 2 + 20 + 1.0 =
    // 23.
    sum += static_cast<double>(st.Column_Int64(0));
    std::u16string s = st.Column_Str(1);
    sum += static_cast<double>(s.size()) + st.Column_Double(2);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 rows; both sides then work on an empty table and both sums
  // are 0.
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int rounds = 3;
  const auto dir = bench::MakeScratchFolder("qx-bench-stmt-");
  const std::string rawFile = (dir / "raw.db3").string(), libFile = (dir / "lib.db3").string();
  const auto texts = MakeTexts();

  std::vector<double> rawIns, libIns, rawRd, libRd;
  double rawSum = 0, libSum = 0;
  for (int r = 0; r < rounds; ++r) {
    // Both inserts need a fresh file each round; removing one that is not there is no error.
    std::filesystem::remove(rawFile);
    std::filesystem::remove(libFile);
    rawIns.push_back(Seconds([&] { RawInsert(rawFile, rows, texts); }));
    libIns.push_back(Seconds([&] { LibraryInsert(libFile, rows, texts); }));
    rawRd.push_back(Seconds([&] { rawSum = RawRead(rawFile); }));
    libRd.push_back(Seconds([&] { libSum = LibraryRead(libFile); }));
  }
  std::filesystem::remove_all(dir);
  // Exact comparison works because every term is a multiple of 0.5, which a double holds without
  // rounding at these sizes: the default million rows add up to 750019250000. Only the last
  // round's sums are compared.
  if (rawSum != libSum) {
    std::fprintf(stderr, "the two readers disagree: %f vs %f\n", rawSum, libSum);
    return 1;
  }
  // Above 1 the library is the slower side. The targets are only printed; missing one does not
  // change the exit code.
  const double ins = Median(libIns) / Median(rawIns), rd = Median(libRd) / Median(rawRd);
  std::printf("rows: %ld, rounds: %d (medians)\n", rows, rounds);
  std::printf("insert  raw %.3f s  library %.3f s  ratio %.3f  (target <= 1.10)\n", Median(rawIns),
              Median(libIns), ins);
  std::printf("read    raw %.3f s  library %.3f s  ratio %.3f  (target <= 1.15)\n", Median(rawRd),
              Median(libRd), rd);
  return 0;
}
