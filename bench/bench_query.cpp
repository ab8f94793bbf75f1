// Query dataset benchmark.
//
//   build/bin/bench_query [ROWS] [RUNS]      (defaults: 1000000 rows, 5 runs)
//
// 1. Walking: a table of ROWS rows (an integer, a text, a double and a 1 KB
//    blob) in an unencrypted file is walked with TSQLite3Query: Next over
//    every row, reading AsLargeInt, AsString, AsFloat and the whole blob
//    stream. The same work is done with the raw C API (step, the column
//    calls, the text as UTF-16, the blob copied out; once on a connection
//    opened with the engine's defaults, once without its lock per call, as
//    the library opens its connections) and with Qt's QSqlQuery
//    on the QSQLITE driver (forward-only). Prints the median of RUNS runs of
//    each and the ratios query/raw (target <= 1.15) and query/Qt (target < 1).
// 2. Opening a query over a 20-column table: the same select with plain
//    table columns (NOT NULL, key and autoincrement lookups, answered from
//    the connection's cache after the first open) and with expression
//    columns (no lookups), and a raw prepare + step. Prints the median time
//    per open, what the lookups add, and the ratio table columns / raw
//    (target <= 2).
// The targets are for wall-clock time; the CPU time of the running thread,
// which other work on the machine does not blur, is printed beside it.
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef QX_BENCH_QT
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#endif

#include "BenchSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

namespace {

using bench::Timings;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_query: %s\n", what);
    std::exit(1);
  }
}

// What every walker computes, so that no read can be left out.
struct Totals {
  int64_t ints = 0;
  size_t chars = 0;
  double sum = 0;
  size_t bytes = 0;
  bool operator==(const Totals&) const = default;
};

void CreateWalkTable(const std::string& file, int rows) {
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "cannot create the file");
  sqlite3_exec(db, "pragma journal_mode=off; pragma synchronous=off;"
               "create table T(ID integer, NAME text, VALUE double, DATA blob); begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into T values(?, ?, ?, ?)", -1, &insert, nullptr);
  std::vector<unsigned char> blob(1024);
  for (int i = 0; i < rows; ++i) {
    for (size_t k = 0; k < blob.size(); ++k) blob[k] = static_cast<unsigned char>(i + k);
    const std::string name = "name of row " + std::to_string(i);
    sqlite3_bind_int64(insert, 1, i);
    sqlite3_bind_text(insert, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, i * 0.5);
    sqlite3_bind_blob(insert, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK, "cannot fill the table");
  sqlite3_close(db);
}

const char* kWalkSql = "select ID, NAME, VALUE, DATA from T";

// Raw reads over a connection opened with the engine's defaults, or with
// extra flags.
Totals WalkRaw(const std::string& file, int flags = 0) {
  Totals t;
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, kWalkSql, -1, &stmt, nullptr);
  std::vector<unsigned char> buffer(4096);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    t.ints += sqlite3_column_int64(stmt, 0);
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, 1));
    const std::u16string name(text, static_cast<size_t>(sqlite3_column_bytes16(stmt, 1)) / 2);
    t.chars += name.size();
    t.sum += sqlite3_column_double(stmt, 2);
    const void* blob = sqlite3_column_blob(stmt, 3);
    const size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt, 3));
    std::memcpy(buffer.data(), blob, std::min(n, buffer.size()));
    t.bytes += n;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return t;
}

Totals WalkQuery(const std::string& file) {
  Totals t;
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file));
  db.SetReadOnly(true);
  TSQLite3Query query;
  query.SetDatabase(&db);
  query.Open(Utf8ToString(kWalkSql));
  TField* id = query.FieldByName(u"ID");
  TField* name = query.FieldByName(u"NAME");
  TField* value = query.FieldByName(u"VALUE");
  TField* data = query.FieldByName(u"DATA");
  std::vector<unsigned char> buffer(4096);
  for (; !query.Eof(); query.Next()) {
    t.ints += id->AsLargeInt();
    t.chars += name->AsString().size();
    t.sum += value->AsFloat();
    std::unique_ptr<TStream> blob = query.CreateBlobStream(data, bmRead);
    t.bytes += static_cast<size_t>(blob->Read(buffer.data(), static_cast<int64_t>(buffer.size())));
  }
  return t;
}

#ifdef QX_BENCH_QT
Totals WalkQt(const std::string& file) {
  Totals t;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(QString::fromStdString(file));
    Check(db.open(), "Qt cannot open the file");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    Check(q.exec(kWalkSql), "Qt cannot run the query");
    std::vector<unsigned char> buffer(4096);
    while (q.next()) {
      t.ints += q.value(0).toLongLong();
      t.chars += static_cast<size_t>(q.value(1).toString().size());
      t.sum += q.value(2).toDouble();
      const QByteArray blob = q.value(3).toByteArray();
      std::memcpy(buffer.data(), blob.constData(), std::min(static_cast<size_t>(blob.size()), buffer.size()));
      t.bytes += static_cast<size_t>(blob.size());
    }
  }
  QSqlDatabase::removeDatabase("bench");
  return t;
}
#endif

void Report(const char* name, const Timings& t, int rows) {
  std::printf("  %-24s wall %7.3f s %7.1f ns/row   CPU %7.3f s %7.1f ns/row\n", name, t.Wall(),
              t.Wall() * 1e9 / rows, t.Cpu(), t.Cpu() * 1e9 / rows);
}

void ReportRatio(const char* name, const Timings& a, const Timings& b, const char* target) {
  std::printf("  ratio %-26s wall %.2f   (target %s)   CPU %.2f\n", name, a.Wall() / b.Wall(), target,
              a.Cpu() / b.Cpu());
}

void BenchWalk(const std::string& file, int rows, int runs) {
  std::printf("Walking %d rows (integer, text, double, 1 KB blob), median of %d runs:\n", rows, runs);
  Timings raw, rawUnlocked, query, qt;
  Totals expected = WalkRaw(file);  // also warms the page cache
  for (int r = 0; r < runs; ++r) {
    Totals got;
    raw.Add([&] { got = WalkRaw(file); });
    Check(got == expected, "raw walk differs");
    rawUnlocked.Add([&] { got = WalkRaw(file, SQLITE_OPEN_NOMUTEX); });
    Check(got == expected, "raw walk differs");
    query.Add([&] { got = WalkQuery(file); });
    Check(got == expected, "query walk differs");
#ifdef QX_BENCH_QT
    qt.Add([&] { got = WalkQt(file); });
    Check(got == expected, "Qt walk differs");
#endif
  }
  Report("raw C API", raw, rows);
  Report("raw, no lock per call", rawUnlocked, rows);
  Report("TSQLite3Query", query, rows);
  ReportRatio("query / raw C API:", query, raw, "<= 1.15");
  // The library opens its connections without the engine's lock around
  // each call (a connection is used from one thread); this ratio leaves that
  // gain out and shows what the dataset itself adds.
  std::printf("  ratio query / raw with no lock per call: wall %.2f   CPU %.2f   (a figure)\n",
              query.Wall() / rawUnlocked.Wall(), query.Cpu() / rawUnlocked.Cpu());
#ifdef QX_BENCH_QT
  Report("Qt QSqlQuery (QSQLITE)", qt, rows);
  ReportRatio("query / Qt QSqlQuery:", query, qt, "< 1");
#else
  std::printf("  Qt QSqlQuery: not built (Qt 6 Sql not found)\n");
#endif
}

void BenchOpen(const std::string& file, int runs) {
  constexpr int kColumns = 20, kOpens = 2000;
  {
    TSQLite3Database db;
    db.SetDatabaseName(Utf8ToString(file));
    db.Open();
    std::string create = "drop table if exists W; create table W(C1 integer primary key autoincrement";
    for (int i = 2; i <= kColumns; ++i) create += ", C" + std::to_string(i) + " varchar(20) not null default ''";
    db.Execute(Utf8ToString(create + ")"));
    db.Execute(u"insert into W(C2) values('x')");
  }
  std::string plain = "select ", expressions = "select ";
  for (int i = 1; i <= kColumns; ++i) {
    const std::string sep = i > 1 ? ", " : "";
    plain += sep + "C" + std::to_string(i);
    expressions += sep + "+C" + std::to_string(i) + " as C" + std::to_string(i);
  }
  plain += " from W";
  expressions += " from W";

  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file));
  db.Open();
  TSQLite3Query query;
  query.SetDatabase(&db);
  auto opens = [&](Timings& timings, const std::string& sql) {
    query.SQL().SetText(Utf8ToString(sql));
    timings.Add([&] {
      for (int i = 0; i < kOpens; ++i) {
        query.Open();
        query.Close();
      }
    });
  };
  auto raw = [&](Timings& timings, const std::string& sql) {
    timings.Add([&] {
      for (int i = 0; i < kOpens; ++i) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt, nullptr);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
      }
    });
  };
  Timings withLookups, withoutLookups, prepareStep;
  for (int r = 0; r < runs; ++r) {
    opens(withLookups, plain);
    opens(withoutLookups, expressions);
    raw(prepareStep, plain);
  }
  auto perOpen = [](double seconds) { return seconds / kOpens * 1e6; };
  std::printf("Opening a query over a %d-column table (one key column), median of %d runs of %d opens:\n", kColumns,
              runs, kOpens);
  std::printf("  %-34s wall %6.1f us   CPU %6.1f us per open\n", "raw prepare + step:", perOpen(prepareStep.Wall()),
              perOpen(prepareStep.Cpu()));
  std::printf("  %-34s wall %6.1f us   CPU %6.1f us per open (no lookups)\n", "open + close, expression columns:",
              perOpen(withoutLookups.Wall()), perOpen(withoutLookups.Cpu()));
  std::printf("  %-34s wall %6.1f us   CPU %6.1f us per open (cached lookups)\n", "open + close, table columns:",
              perOpen(withLookups.Wall()), perOpen(withLookups.Cpu()));
  std::printf("  the lookups cost %.1f us per open (wall)\n", perOpen(withLookups.Wall() - withoutLookups.Wall()));
  ReportRatio("open + close / raw:", withLookups, prepareStep, "<= 2");
}

}  // namespace

int main(int argc, char** argv) {
#ifdef QX_BENCH_QT
  QCoreApplication app(argc, argv);
#endif
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string file = (std::filesystem::temp_directory_path() / "qx_bench_query.db3").string();
  std::printf("Filling %s ...\n", file.c_str());
  CreateWalkTable(file, rows);
  BenchWalk(file, rows, runs);
  BenchOpen(file, runs);
  std::filesystem::remove(file);
  return 0;
}
