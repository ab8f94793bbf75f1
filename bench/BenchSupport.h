// Helpers shared by the benchmarks: wall-clock and thread CPU timing,
// medians, a scratch folder and the engine result check of the raw side.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace bench {

// Wall-clock seconds that work takes.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of the running thread that work takes (system time of its
// calls included): other work on the machine does not blur it.
inline double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double CpuSeconds(const std::function<void()>& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall-clock and thread CPU seconds of the same runs of a piece of work.
struct Timings {
  std::vector<double> wall, cpu;

  void Add(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    work();
    cpu.push_back(ThreadSeconds() - cpuStart);
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  double Wall() const { return Median(wall); }
  double Cpu() const { return Median(cpu); }
};

// A new folder in the system's temporary folder, named Prefix and a random
// number; create_directory fails on a name that exists, so two runs never
// share one. Ends the benchmark when none can be made.
inline std::filesystem::path MakeScratchFolder(const std::string& Prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / (Prefix + std::to_string(random() % 1000000000000ULL));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) return candidate;
  }
  std::fprintf(stderr, "no scratch folder could be made in %s\n", base.string().c_str());
  std::exit(1);
}

// Ends the benchmark with the engine's message on any failing result.
inline void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "engine error %d: %s\n", rc, sqlite3_errmsg(db));
    std::exit(1);
  }
}

}  // namespace bench
