/*
 * Turns one row of typed values into one output line, either a JSON array or values joined by "|".
 * RowWriter::Write picks the form for each value by its kind and hands floats to FloatText, JSON
 * text to JsonString and blobs to Hex; nothing is kept between rows.
 */
#include "Output.h"

#include <charconv>
#include <cmath>

namespace qxsql {

namespace {

const char kHexLower[] = "0123456789abcdef";
const char kHexUpper[] = "0123456789ABCDEF";

std::string Hex(const std::string& bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

void JsonString(std::ostream& out, const std::string& text) {
  out << '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      case '\b': out << "\\b"; break;
      case '\f': out << "\\f"; break;
      default:
        if (c < 0x20) {
          out << "\\u00" << kHexLower[c >> 4] << kHexLower[c & 15];
        } else {
          out << static_cast<char>(c);
        }
    }
  }
  out << '"';
}

}  // namespace

std::string FloatText(double value) {
  // JSON has no infinity; 1e999 is what readers turn back into it.
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
  char buf[64];
  // to_chars writes no terminating NUL, so the string must end at res.ptr; 0.1 comes out as "0.1".
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

void RowWriter::Write(const std::vector<Value>& row) {
  if (json_) out_ << '[';
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out_ << (json_ ? "," : "|");
    const Value& v = row[i];
    switch (v.kind) {
      case Value::kNull:
        // Plain output leaves a null empty, the same as an empty text.
        if (json_) out_ << "null";
        break;
      case Value::kInteger:
        out_ << v.integer;
        break;
      case Value::kFloat:
        out_ << FloatText(v.real);
        break;
      case Value::kText:
        if (json_) JsonString(out_, v.bytes);
        else out_ << v.bytes;
        break;
      case Value::kBlob:
        if (json_) out_ << "{\"blob\":\"" << Hex(v.bytes, kHexLower) << "\"}";
        else out_ << "X'" << Hex(v.bytes, kHexUpper) << "'";
        break;
    }
  }
  if (json_) out_ << ']';
  out_ << '\n';
}

}  // namespace qxsql
