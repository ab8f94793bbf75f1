// Small helpers shared by the tests: a temporary folder that cleans up after
// itself, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "text/CodePage.h"
#include "text/UnicodeText.h"

namespace testsupport {

// A path as the library's UTF-16 text. POSIX paths are bytes, UTF-8 here;
// Windows paths are UTF-16 already (path::string() would give the ANSI code
// page, which has no room for most names).
inline UnicodeString PathText(const std::filesystem::path& p) {
#if defined(_WIN32)
  return UnicodeString(p.native().begin(), p.native().end());
#else
  return Utf8ToString(p.native());
#endif
}

// A path as UTF-8, as the shell's arguments and SQL texts take it.
inline std::string PathUtf8(const std::filesystem::path& p) {
#if defined(_WIN32)
  return StringToUtf8(PathText(p));
#else
  return p.native();
#endif
}

// The path of UTF-8 text.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
#if defined(_WIN32)
  const UnicodeString text = Utf8ToString(utf8);
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
  return std::filesystem::path(utf8);
#endif
}

class TempDir {
 public:
  // A new folder of a random name in the system's temporary folder; made
  // with create_directory, which fails on a name that exists already, so two
  // tests never share one.
  TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto candidate = base / ("qxtest-" + std::to_string(random() % 1000000000000ULL));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no temporary folder could be made in " + base.string());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a file in the folder; name is UTF-8.
  std::filesystem::path Path(const std::string& name) const { return path_ / Utf8Path(name); }
  // The path of a file in the folder, as the library's UTF-16 text.
  UnicodeString File(const std::string& name) const { return PathText(Path(name)); }

 private:
  std::filesystem::path path_;
};

// Sets the library's ANSI code page while it lives, and then restores the
// one before. Tests whose texts are written for windows-1250 (the Linux
// build's default) take it: on Windows the default is the system's ANSI code
// page, which on Western European and American systems (and under Wine in
// the C locale) is windows-1252, without 'č'.
class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(const std::string& name) : previous_(AnsiCodePage()) { SetAnsiCodePage(name); }
  ~ScopedAnsiCodePage() { SetAnsiCodePage(previous_); }
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

 private:
  std::string previous_;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
