// Importer benchmark.
//
//   build/bin/bench_import [ROWS] [RUNS]     (defaults: 1000000 rows, 3 runs)
//
// ROWS in-memory records (an integer, a 30-character string, a double and a
// date) are held in a TClientDataSet and imported with the connection's
// ImportDataSet into a new table of a database file. The baseline is a raw C
// loop over the same values in plain arrays: it creates the same table,
// prepares one insert, and binds (the text as UTF-8, the date as its Julian
// day number), steps and resets every row in one transaction, with the
// pragmas the library sets on every connection. A second raw loop binds the
// text as UTF-16, as the library binds texts that are not plain ASCII, and
// is compared too.
// Prints the median time of RUNS runs of each (the CPU time of the running
// thread, its system calls included, so that other work on the machine does
// not blur the ratio), the ratio import/raw (target <= 1.5), the memory the
// dataset's records take, and the peak memory that a raw run and an import
// add to the process, and the peak of the whole process.
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "db/ClientDataSet.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "qx_SQLite3.h"
#include "value/DateTime.h"

namespace {

using bench::Check;
using bench::Median;
using bench::CpuSeconds;

struct Row {
  int32_t id;
  std::string name;       // 30 characters
  std::u16string name16;  // the same in UTF-16
  double value;
  TDateTime date;
};

std::vector<Row> MakeRows(int count) {
  std::vector<Row> rows(static_cast<size_t>(count));
  const TDateTime first = EncodeDate(2000, 1, 1);
  for (int i = 0; i < count; ++i) {
    char name[31];
    std::snprintf(name, sizeof name, "name %025d", i);
    rows[static_cast<size_t>(i)] = Row{i, name, Utf8ToString(name), i * 0.25, first + i % 10000};
  }
  return rows;
}

// A field of the process status in kB, such as VmHWM (the peak resident
// size) or VmRSS; 0 when it cannot be read.
long StatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
  return 0;
}

// Starts a new peak: the peak resident size goes back to the current size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The raw loop; utf16 binds the text as UTF-16 (as the library binds texts
// that are not plain ASCII) instead of UTF-8.
void RawInsert(const std::string& file, const std::vector<Row>& rows, bool utf16) {
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  Check(sqlite3_exec(db,
                     "pragma synchronous=off; pragma temp_store=memory; pragma locking_mode=normal;"
                     "create table T (ID integer, NAME varchar(30), VALUE real, D date); begin transaction",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "insert into T (ID,NAME,VALUE,D) values (?, ?, ?, ?)", -1, &insert, nullptr), db);
  for (const Row& r : rows) {
    Check(sqlite3_bind_int(insert, 1, r.id), db);
    if (utf16)
      Check(sqlite3_bind_text16(insert, 2, r.name16.data(), static_cast<int>(r.name16.size() * 2), SQLITE_TRANSIENT),
            db);
    else
      Check(sqlite3_bind_text(insert, 2, r.name.data(), static_cast<int>(r.name.size()), SQLITE_TRANSIENT), db);
    Check(sqlite3_bind_double(insert, 3, r.value), db);
    Check(sqlite3_bind_double(insert, 4, DateTimeToJulianDate(r.date)), db);
    Check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

int32_t Import(const std::string& file, TClientDataSet& ds) {
  std::filesystem::remove(file);
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file));
  ds.First();
  const int32_t count = db.ImportDataSet(&ds, u"T");
  db.Close();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string file = (std::filesystem::temp_directory_path() / "qx_bench_import.db3").string();

  const std::vector<Row> rows = MakeRows(rowCount);

  const long beforeDataSet = StatusKB("VmRSS");
  TClientDataSet ds;
  ds.FieldDefs().Add(u"ID", ftInteger);
  ds.FieldDefs().Add(u"NAME", ftString, 30);
  ds.FieldDefs().Add(u"VALUE", ftFloat);
  ds.FieldDefs().Add(u"D", ftDate);
  ds.CreateDataSet();
  TField* id = ds.FieldByName(u"ID");
  TField* name = ds.FieldByName(u"NAME");
  TField* value = ds.FieldByName(u"VALUE");
  TField* date = ds.FieldByName(u"D");
  const double fillSeconds = CpuSeconds([&] {
    ds.DisableControls();
    for (const Row& r : rows) {
      ds.Append();
      id->SetAsInteger(r.id);
      name->SetAsString(Utf8ToString(r.name));
      value->SetAsFloat(r.value);
      date->SetAsDateTime(r.date);
      ds.Post();
    }
    ds.EnableControls();
  });
  const long dataSetKB = StatusKB("VmRSS") - beforeDataSet;

  std::vector<double> raw, raw16, imported;
  long rawPeakKB = 0, importPeakKB = 0, processPeakKB = StatusKB("VmHWM");
  // What a step adds to the process at its peak, over what it held before.
  auto addedPeak = [&processPeakKB](long& peakKB, const std::function<void()>& step) {
    malloc_trim(0);  // what earlier runs freed goes back first
    const long before = StatusKB("VmRSS");
    ResetPeak();
    step();
    const long peak = StatusKB("VmHWM");
    peakKB = std::max(peakKB, peak - before);
    processPeakKB = std::max(processPeakKB, peak);
  };
  for (int run = 0; run < runs; ++run) {
    addedPeak(rawPeakKB, [&] { raw.push_back(CpuSeconds([&] { RawInsert(file, rows, false); })); });
    raw16.push_back(CpuSeconds([&] { RawInsert(file, rows, true); }));
    int32_t count = 0;
    addedPeak(importPeakKB, [&] { imported.push_back(CpuSeconds([&] { count = Import(file, ds); })); });
    if (count != rowCount) {
      std::fprintf(stderr, "bench_import: imported %d of %d records\n", count, rowCount);
      return 1;
    }
  }
  std::filesystem::remove(file);

  const double rawMedian = Median(raw), raw16Median = Median(raw16), importMedian = Median(imported);
  std::printf("records:                 %d (integer, 30-character string, double, date), %d runs\n", rowCount,
              runs);
  std::printf("dataset filled in:       %.3f s, %.1f MB of records\n", fillSeconds, dataSetKB / 1024.0);
  std::printf("raw C loop, UTF-8 text:  %.3f s (median)\n", rawMedian);
  std::printf("raw C loop, UTF-16 text: %.3f s (median)\n", raw16Median);
  std::printf("ImportDataSet:           %.3f s (median)\n", importMedian);
  std::printf("ratio import/raw:        %.2f (target <= 1.5)\n", importMedian / rawMedian);
  std::printf("ratio import/raw UTF-16: %.2f (against the loop that binds the text as UTF-16)\n",
              importMedian / raw16Median);
  std::printf("peak memory, raw loop:   +%.1f MB over what the process held before\n", rawPeakKB / 1024.0);
  std::printf("peak memory, import:     +%.1f MB over what the process held before (records not counted)\n",
              importPeakKB / 1024.0);
  std::printf("peak memory, process:    %.1f MB (source arrays, dataset and runs)\n", processPeakKB / 1024.0);
  return 0;
}
