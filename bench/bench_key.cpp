// Key derivation benchmark: the time of opening an encrypted database and
// reading its first page, which the engine spends almost wholly deriving
// the page key from the password (PBKDF2-HMAC-SHA512, 256000 iterations).
// It is a figure of the build's crypto provider, compared across builds by
// bench/bench_windows.sh; there is no target.
//
//   build/bin/bench_key [ROUNDS]        (default 5, median printed)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchSupport.h"

namespace {

const char kPassword[] = "738196";

// Opens File with the password and reads the schema, which makes the engine
// derive the key and decrypt page 1.
void OpenAndRead(const std::string& file) {
  sqlite3* db = nullptr;
  bench::Check(sqlite3_open(file.c_str(), &db), db);
  bench::Check(sqlite3_key(db, kPassword, static_cast<int>(sizeof kPassword - 1)), db);
  bench::Check(sqlite3_exec(db, "create table if not exists T(a); select count(*) from sqlite_master", nullptr,
                            nullptr, nullptr),
               db);
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: bench_key [ROUNDS]\n");
    return 2;
  }
  const auto dir = bench::MakeScratchFolder("qx-bench-key-");
  const std::string file = (dir / "key.db3").string();
  OpenAndRead(file);  // makes the file
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) times.push_back(bench::Seconds([&] { OpenAndRead(file); }));
  std::filesystem::remove_all(dir);
  std::printf("key derivation (open and first read of an encrypted file): %.3f s (median of %d)\n",
              bench::Median(times), rounds);
  return 0;
}
