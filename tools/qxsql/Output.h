// How qxsql writes result rows: plain ("|"-separated) or JSON arrays.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qxsql {

// One result value, as the engine typed it.
struct Value {
  enum Kind { kNull, kInteger, kFloat, kText, kBlob } kind = kNull;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // UTF-8 text, or the blob's bytes
};

// The shortest text that reads back as the same double.
std::string FloatText(double value);

class RowWriter {
 public:
  RowWriter(std::ostream& out, bool json) : out_(out), json_(json) {}
  void Write(const std::vector<Value>& row);

 private:
  std::ostream& out_;
  bool json_;
};

}  // namespace qxsql
