
// Fuzzes Uncompress on arbitrary bytes: the C++ routine against zlib's own
// one-shot uncompress, and the SQL function Uncompress against the C++
// routine. A stream that inflates must come back unchanged through
// Compress and Uncompress.
//
// Input: the bytes given to Uncompress.
#include <zlib.h>

#include <set>
#include <vector>

#include "FuzzDatabase.h"
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "qx_SQLite3Functions.h"

namespace {

constexpr size_t kMaxInflated = 16 * 1024;

struct Outcome {
  bool ok = false;
  std::vector<uint8_t> bytes;
  UnicodeString error;
};

Outcome RunUncompress(const uint8_t* data, size_t size) {
  Outcome r;
  try {
    r.bytes = Uncompress(data, size);
    r.ok = true;
  } catch (const Exception& e) {
    r.error = e.Message();
  }
  return r;
}

// zlib's own one-pass inflate into a buffer one byte larger than the
// largest content the run checks: it accepts exactly the complete streams.
// `bytes` holds what it wrote, also for a stream that fails further on; a
// full buffer means the content is too large to check.
Outcome RunZlib(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> buffer(kMaxInflated + 1);
  z_stream s{};
  inflateInit(&s);
  s.next_in = const_cast<Bytef*>(data);
  s.avail_in = static_cast<uInt>(size);
  s.next_out = buffer.data();
  s.avail_out = static_cast<uInt>(buffer.size());
  Outcome r;
  r.ok = inflate(&s, Z_FINISH) == Z_STREAM_END;
  r.bytes.assign(buffer.data(), buffer.data() + s.total_out);
  inflateEnd(&s);
  return r;
}

void CheckSqlFunction(const uint8_t* data, size_t size, const Outcome& expected) {
  static fuzz::MemoryStatement probe(u"select Uncompress(?)");
  TSQLite3Stmt& stmt = probe.Next();
  stmt.Bind_Blob(1, data, static_cast<int>(size), SQLITE_TRANSIENT_PTR);
  try {
    fuzz::Require(stmt.Step() == 100, "Uncompress answers one row");
    fuzz::Require(expected.ok, "the SQL function accepts only what the routine accepts");
    if (expected.bytes.empty()) {
      fuzz::Require(stmt.Column_IsNull(0), "empty content gives NULL");
    } else {
      fuzz::Require(stmt.Column_Type(0) == 4, "content comes back as a blob");
      const auto* p = static_cast<const uint8_t*>(stmt.Column_Blob(0));
      const std::vector<uint8_t> got(p, p + stmt.Column_Bytes(0));
      fuzz::Require(got == expected.bytes, "the SQL function gives the routine's bytes");
    }
  } catch (const Exception& e) {
    fuzz::Require(!expected.ok, "the SQL function fails only where the routine fails");
    fuzz::Require(e.Message().find(expected.error) != UnicodeString::npos, "the statement carries zlib's text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Outcome zlib = RunZlib(data, size);
  // Streams that inflate to more than 16 KiB are left out: the output
  // buffer grows by a step the size of the input, and under
  // AddressSanitizer every growth of a large buffer moves it to fresh
  // pages, so such inputs slow the run down a hundredfold. The growth
  // itself is covered by smaller streams (up to 64 steps for a short input).
  if (zlib.bytes.size() > kMaxInflated) return -1;
  const Outcome ours = RunUncompress(data, size);
  fuzz::Require(ours.ok == zlib.ok, "a stream inflates exactly when zlib accepts it");
  if (ours.ok) {
    fuzz::Require(ours.bytes == zlib.bytes, "the inflated bytes are zlib's");
    const std::vector<uint8_t> again = Compress(ours.bytes.data(), ours.bytes.size());
    fuzz::Require(Uncompress(again.data(), again.size()) == ours.bytes, "Compress and Uncompress round-trip");
  } else {
    static const std::set<UnicodeString> kZlibTexts = {u"stream error", u"data error", u"buffer error",
                                                       u"need dictionary", u"insufficient memory"};
    fuzz::Require(kZlibTexts.count(ours.error) == 1, "a refused stream fails with zlib's text");
  }
  CheckSqlFunction(data, size, ours);
  return 0;
}
