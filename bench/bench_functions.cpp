// SQL function benchmark: the library's Round, Mod and FormatFloat against
// the engine's built-in round(), the % operator and printf('%.2f'), each
// over the same rows in one query, in one run.
//
//   build/bin/bench_functions [ROWS]   (default 1000000 rows, 5 rounds)
//
// Both sides use a memory database with the same table of ROWS integers and
// doubles. The library side registers the library's functions on its handle
// (which replaces the engine's round()); the baseline handle has none, so
// its round() is the engine's own. Each query folds its values into one
// aggregate so that the time is the functions' and not the output's.
// Prints the median time of each side and the ratio library / engine.
// Targets: Round <= 1.5, FormatFloat <= 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchSupport.h"
#include "qx_SQLite3Functions.h"

namespace {

using bench::Check;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

// A memory database with table t(i integer, x real) of `rows` rows; the
// doubles have three decimals, a quarter of them negative.
sqlite3* OpenWithRows(long rows, bool libraryFunctions) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db);
  if (libraryFunctions) RegisterFunctions(db);
  Check(sqlite3_exec(db, "create table t (i integer, x real); begin", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "insert into t values (?, ?)", -1, &st, nullptr), db);
  for (long n = 0; n < rows; ++n) {
    const long k = (n * 7919) % 1000003;
    const double x = (k % 4 == 0 ? -1 : 1) * (static_cast<double>(k) / 1000.0 + 0.005);
    Check(sqlite3_bind_int64(st, 1, k - 500000), db);
    Check(sqlite3_bind_double(st, 2, x), db);
    Check(sqlite3_step(st), db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
  return db;
}

// Median time of a one-row query over kRounds runs.
double MedianSeconds(sqlite3* db, const char* sql) {
  std::vector<double> times;
  for (int r = 0; r < kRounds; ++r) {
    sqlite3_stmt* st = nullptr;
    auto start = Clock::now();
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    Check(sqlite3_step(st), db);
    sqlite3_finalize(st);
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Comparison {
  const char* name;
  const char* librarySql;
  const char* engineSql;
  double target;  // 0: no target
};

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  sqlite3* library = OpenWithRows(rows, true);
  sqlite3* engine = OpenWithRows(rows, false);

  const Comparison comparisons[] = {
      {"Round(x, 2) vs round(x, 2)", "select sum(Round(x, 2)) from t", "select sum(round(x, 2)) from t", 1.5},
      {"Round(x) vs round(x)", "select sum(Round(x)) from t", "select sum(round(x)) from t", 1.5},
      {"Mod(i, 7) vs i % 7", "select sum(Mod(i, 7)) from t", "select sum(i % 7) from t", 0},
      {"Mod(x, 7.0) vs x % 7.0", "select sum(Mod(x, 7.0)) from t", "select sum(x % 7.0) from t", 0},
      {"FormatFloat('0.00', x) vs printf('%.2f', x)", "select sum(length(FormatFloat('0.00', x))) from t",
       "select sum(length(printf('%.2f', x))) from t", 3},
      {"FormatFloat('#,##0.00', x) vs printf('%,.2f', x)", "select sum(length(FormatFloat('#,##0.00', x))) from t",
       "select sum(length(printf('%,.2f', x))) from t", 3},
  };

  std::printf("%ld rows, median of %d runs\n", rows, kRounds);
  std::printf("%-48s %10s %10s %7s %s\n", "query", "library s", "engine s", "ratio", "target");
  bool met = true;
  for (const Comparison& c : comparisons) {
    const double lib = MedianSeconds(library, c.librarySql);
    const double eng = MedianSeconds(engine, c.engineSql);
    const double ratio = lib / eng;
    char target[32] = "-";
    if (c.target > 0) {
      std::snprintf(target, sizeof target, "<= %.1f %s", c.target, ratio <= c.target ? "ok" : "MISSED");
      met = met && ratio <= c.target;
    }
    std::printf("%-48s %10.3f %10.3f %7.2f %s\n", c.name, lib, eng, ratio, target);
  }
  sqlite3_close(library);
  sqlite3_close(engine);
  return met ? 0 : 1;
}
