// Schema benchmark: the connection's metadata queries and its backup against
// the same work on the raw engine API, in one run and on the same files.
//
//   build/bin/bench_schema [MB]        (default 100 MB backup)
//
// Metadata: a database of 200 tables with 20 columns each (a two-column
// primary key). One round is GetTableNames, then GetFieldNames and
// GetKeyFieldNames for every table; the raw side reads the same three
// answers into the same UTF-16 lists with plain sqlite3 calls (the
// catalogue query, "select *" column names, pragma_table_info). 15 rounds a
// side, alternating. A second raw side runs the existence test the library
// makes before each column and key read (a scan of the catalogue through
// UpperCase), which shows how much of the difference is that test and how
// much the library itself. Target: library / raw with the existence tests
// <= 1.1; library / plain raw is a figure.
//
// Backup: a database of MB megabytes copied to a new file by
// BackupDatabase, against sqlite3_backup_step in a plain C loop (1000 pages
// a step, as the library steps) into a destination opened with the same
// "pragma synchronous=off" that every library connection sets, so both
// sides write the same way. 9 rounds a side, alternating which goes
// first. Target: library / raw <= 1.05.
//
// Prints the median time of each side and the ratio.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Functions.h"
#include "text/CaseMap.h"

namespace {

using bench::Check;
using bench::Median;
using bench::Seconds;
using Lines = std::vector<std::u16string>;

constexpr int kTables = 200;
constexpr int kColumns = 20;

void Exec(sqlite3* db, const std::string& sql) { Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db); }

// --- metadata ----------------------------------------------------------------

void MakeSchemaDatabase(const std::string& file) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  Exec(db, "begin");
  for (int t = 0; t < kTables; ++t) {
    char name[16];
    std::snprintf(name, sizeof name, "T%03d", t);
    std::string sql = std::string("create table ") + name + " (";
    for (int c = 0; c < kColumns; ++c) sql += "Column" + std::to_string(c) + (c % 3 == 0 ? " integer, " : " text, ");
    sql += "primary key (Column1, Column0))";
    Exec(db, sql);
  }
  Exec(db, "commit");
  sqlite3_close(db);
}

// The three answers of one round: table names, and per table its columns
// and its key columns.
struct Answers {
  Lines tables;
  std::vector<Lines> fields, keys;
  bool operator==(const Answers&) const = default;
};

Answers LibraryRound(TSQLite3Database& db) {
  Answers a;
  TStrings tables, fields, keys;
  db.GetTableNames(tables);
  for (const UnicodeString& t : tables) {
    db.GetFieldNames(fields, t);
    db.GetKeyFieldNames(keys, t);
    a.fields.emplace_back(fields.begin(), fields.end());
    a.keys.emplace_back(keys.begin(), keys.end());
  }
  a.tables.assign(tables.begin(), tables.end());
  return a;
}

std::u16string Text16(sqlite3_stmt* stmt, int column) {
  const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
  return p == nullptr ? std::u16string() : std::u16string(p);
}

// The existence test the library runs before reading a table's columns or
// keys, on the raw API.
bool RawTableExists(sqlite3* db, const std::u16string& name) {
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, "select 1 from sqlite_master where type = \"table\" and UpperCase(tbl_name) = ?", -1,
                           &stmt, nullptr),
        db);
  const UnicodeString upper = WideUpperCase(name);
  sqlite3_bind_text16(stmt, 1, upper.data(), static_cast<int>(upper.size() * 2), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return found;
}

// With existence, every table is first looked up as the library does; the
// answers are the same either way.
Answers RawRound(sqlite3* db, bool existence) {
  Answers a;
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by name", -1, &stmt,
                           nullptr),
        db);
  while (sqlite3_step(stmt) == SQLITE_ROW) a.tables.push_back(Text16(stmt, 0));
  sqlite3_finalize(stmt);

  sqlite3_stmt* keys = nullptr;
  Check(sqlite3_prepare_v2(db, "select name from pragma_table_info(?) where pk > 0", -1, &keys, nullptr), db);
  for (const std::u16string& t : a.tables) {
    const std::string name = StringToUtf8(t);
    Lines fields;
    if (existence && !RawTableExists(db, t)) std::exit(1);
    Check(sqlite3_prepare_v2(db, ("select * from \"" + name + "\"").c_str(), -1, &stmt, nullptr), db);
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
      fields.push_back(static_cast<const char16_t*>(sqlite3_column_name16(stmt, i)));
    sqlite3_finalize(stmt);
    a.fields.push_back(std::move(fields));

    Lines key;
    if (existence && !RawTableExists(db, t)) std::exit(1);
    sqlite3_bind_text(keys, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(keys) == SQLITE_ROW) key.push_back(Text16(keys, 0));
    sqlite3_reset(keys);
    a.keys.push_back(std::move(key));
  }
  sqlite3_finalize(keys);
  return a;
}

void BenchMetadata(const std::filesystem::path& dir) {
  const std::string file = (dir / "schema.db3").string();
  MakeSchemaDatabase(file);

  TSQLite3Database lib;
  lib.SetDatabaseName(Utf8ToString(file));
  lib.Open();
  sqlite3* raw = nullptr;
  Check(sqlite3_open(file.c_str(), &raw), raw);
  RegisterFunctions(raw);  // the library's UpperCase, for the existence tests

  const Answers expected = RawRound(raw, false);
  if (LibraryRound(lib) != expected || RawRound(raw, true) != expected || expected.tables.size() != kTables ||
      expected.keys[0].size() != 2) {
    std::fprintf(stderr, "metadata: the library and the raw calls disagree\n");
    std::exit(1);
  }
  std::vector<double> libTimes, rawTimes, sameWorkTimes;
  for (int round = 0; round < 15; ++round) {
    libTimes.push_back(Seconds([&] { LibraryRound(lib); }));
    rawTimes.push_back(Seconds([&] { RawRound(raw, false); }));
    sameWorkTimes.push_back(Seconds([&] { RawRound(raw, true); }));
  }
  sqlite3_close(raw);
  const double l = Median(libTimes), r = Median(rawTimes), w = Median(sameWorkTimes);
  std::printf("metadata (%d tables x %d columns): library %.2f ms, raw %.2f ms, ratio %.2f (a figure)\n", kTables,
              kColumns, l * 1e3, r * 1e3, l / r);
  std::printf("  raw with the library's existence tests %.2f ms, ratio %.2f (target <= 1.1: the library's own "
              "overhead)\n", w * 1e3, l / w);
}

// --- backup ------------------------------------------------------------------

void MakeLargeDatabase(const std::string& file, int megabytes) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  Exec(db, "pragma synchronous=off");
  Exec(db, "create table Data (id integer primary key, payload blob)");
  Exec(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
               std::to_string(megabytes * 256) + ") insert into Data select i, randomblob(3900) from n");
  sqlite3_close(db);
}

void RawBackup(sqlite3* source, const std::string& target) {
  sqlite3* dest = nullptr;
  Check(sqlite3_open_v2(target.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), dest);
  Exec(dest, "pragma synchronous=off");
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
  if (backup == nullptr) Check(sqlite3_errcode(dest), dest);
  while (sqlite3_backup_step(backup, 1000) == SQLITE_OK) {
  }
  Check(sqlite3_backup_finish(backup), dest);
  sqlite3_close(dest);
}

void BenchBackup(const std::filesystem::path& dir, int megabytes) {
  const std::string file = (dir / "large.db3").string();
  const std::string target = (dir / "copy.db3").string();
  MakeLargeDatabase(file, megabytes);
  const double size = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);

  TSQLite3Database lib;
  lib.SetDatabaseName(Utf8ToString(file));
  lib.Open();
  sqlite3* raw = nullptr;
  Check(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);

  auto libraryRun = [&] {
    std::filesystem::remove(target);
    return Seconds([&] {
      if (!lib.BackupDatabase(Utf8ToString(target))) {
        std::fprintf(stderr, "backup: BackupDatabase answered false\n");
        std::exit(1);
      }
    });
  };
  auto rawRun = [&] {
    std::filesystem::remove(target);
    return Seconds([&] { RawBackup(raw, target); });
  };
  if ((libraryRun(), std::filesystem::file_size(target)) != std::filesystem::file_size(file)) {
    std::fprintf(stderr, "backup: the copy differs in size\n");
    std::exit(1);
  }
  // Which side goes first alternates, so that a drift of the disk's speed
  // falls on both.
  std::vector<double> libTimes, rawTimes;
  for (int round = 0; round < 9; ++round) {
    if (round % 2 == 0) {
      libTimes.push_back(libraryRun());
      rawTimes.push_back(rawRun());
    } else {
      rawTimes.push_back(rawRun());
      libTimes.push_back(libraryRun());
    }
  }
  sqlite3_close(raw);
  std::filesystem::remove(target);
  const double l = Median(libTimes), r = Median(rawTimes);
  std::printf("backup (%.0f MB to a new file): library %.1f ms, raw %.1f ms, ratio %.3f (target <= 1.05)\n", size,
              l * 1e3, r * 1e3, l / r);
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
  if (megabytes <= 0) {
    std::fprintf(stderr, "usage: bench_schema [MB]\n");
    return 2;
  }
  const std::filesystem::path dir = bench::MakeScratchFolder("qxbench-");
  BenchMetadata(dir);
  BenchBackup(dir, megabytes);
  std::filesystem::remove_all(dir);
  return 0;
}
