// Helpers of the fuzz targets: a property that fails stops the run with a
// report (libFuzzer then keeps the input), and the input is read as lines
// of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/UnicodeText.h"

namespace fuzz {

// Aborts when a property of the code under test does not hold.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property failed: %s\n", property);
  std::abort();
}

inline std::string_view InputText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Takes the text up to the first line feed off the front of `rest` (the
// whole of it when there is none); the line feed itself is dropped.
inline std::string_view TakeLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

// Reads a decimal integer at the front of a text (after blanks, with a
// sign); 0 when there is none. Values out of range are clamped.
inline long long LeadingInteger(std::string_view text) {
  const std::string copy(text);
  return std::strtoll(copy.c_str(), nullptr, 10);
}

}  // namespace fuzz
