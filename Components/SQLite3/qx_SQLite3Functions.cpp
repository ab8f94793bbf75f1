// The registration table of the library's SQL functions, the rules that all
// of them share, and the blob functions StrToBlob, BlobToStr, Compress and
// Uncompress.
#include "qx_SQLite3Functions.h"

#include <cstring>
#include <new>

#include <zlib.h>

#include "core/Exceptions.h"
#include "qx_SQLite3FunctionsInternal.h"
#include "qx_SQLite3Text16.h"
#include "text/CodePage.h"

namespace qx_functions {

// Connects SQL calls to C++ routines. RegisterFunctions hands the table's callbacks to the engine,
// which calls them with a context and the arguments. The blob callbacks look at the argument's
// type and answer through the context; an exception ends in ResultCurrentException as an SQL
// error. CompressInto and UncompressInto serve both the SQL callbacks and the C++ routines,
// filling an EngineBuffer that is then passed to the engine or copied into a vector.
void ResultError(sqlite3_context* ctx, std::u16string_view message) {
  RawUTF8 text = StringToUtf8(message);
  sqlite3_result_error(ctx, text.c_str(), -1);
}

// Rethrows the exception in flight to sort it by type, so it may be called only while one is being
// handled; otherwise the bare throw ends the program.
void ResultCurrentException(sqlite3_context* ctx) noexcept {
  try {
    throw;
  } catch (const Exception& e) {
    try {
      sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
      sqlite3_result_error_nomem(ctx);
    }
  } catch (const std::bad_alloc&) {
    sqlite3_result_error(ctx, "Out of memory", -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(ctx, "Unknown error", -1);
  }
}

void ResultText16(sqlite3_context* ctx, std::u16string_view text) {
  // The engine reads up to the first U+0000; the string keeps a terminator.
  UnicodeString copy(text);
  // The engine would take a leading byte order mark in UTF-16 text as a sign of byte order and
  // drop it. Going through UTF-8 keeps it, and c_str() still ends the text at the first U+0000.
  if (qx_internal::LeadsLikeByteOrderMark(copy)) {
    const RawUTF8 utf8 = StringToUtf8(copy.c_str());
    sqlite3_result_text(ctx, utf8.c_str(), -1, SQLITE_TRANSIENT);
    return;
  }
  sqlite3_result_text16(ctx, copy.c_str(), -1, SQLITE_TRANSIENT);
}

UnicodeString ValueText16(sqlite3_value* value) {
  const void* p = sqlite3_value_text16(value);
  if (p == nullptr) return UnicodeString();
  // Asked after the text call, because that call may convert the value and change its length; 6
  // bytes give 3 UTF-16 units.
  int bytes = sqlite3_value_bytes16(value);
  return UnicodeString(static_cast<const char16_t*>(p), static_cast<size_t>(bytes) / 2);
}

namespace {

// A buffer from the engine's allocator, so that it can be handed to the
// engine together with sqlite3_free.
struct EngineBuffer {
  unsigned char* data = nullptr;
  size_t size = 0;
  ~EngineBuffer() { sqlite3_free(data); }
  void Resize(size_t n) {
    // A request for zero bytes would free the block and return null, which reads as a failure
    // here. After a real failure data still holds the old block, which the destructor frees.
    void* p = sqlite3_realloc64(data, n == 0 ? 1 : n);
    if (p == nullptr) throw EOutOfMemory(SOutOfMemory);
    data = static_cast<unsigned char*>(p);
    size = n;
  }
  // Gives up ownership: data becomes null, so the destructor frees nothing and the receiver must
  // use sqlite3_free.
  unsigned char* Release() {
    unsigned char* p = data;
    data = nullptr;
    return p;
  }
};

[[noreturn]] void ZlibError(int code) { throw Exception(Utf8ToString(zError(code))); }

size_t RoundUp256(size_t n) { return (n + 255) / 256 * 256; }

void CompressInto(const void* input, size_t size, EngineBuffer& out) {
  z_stream s{};
  int rc = deflateInit(&s, Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) ZlibError(rc);
  struct Ender {
    z_stream* s;
    ~Ender() { deflateEnd(s); }
  } ender{&s};
  // Leaves room for input that hardly shrinks: 1000 bytes ask for 1112, rounded up to 1280; an
  // empty input still gets 256.
  out.Resize(RoundUp256(size + size / 10 + 12));
  s.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  s.avail_in = static_cast<uInt>(size);
  s.next_out = out.data;
  s.avail_out = static_cast<uInt>(out.size);
  for (;;) {
    rc = deflate(&s, Z_FINISH);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) ZlibError(rc);
    // The output filled up before the stream ended. Resize may move the block, so the write
    // position is rebuilt from the bytes already used.
    size_t used = out.size - s.avail_out;
    out.Resize(out.size + 256);
    s.next_out = out.data + used;
    s.avail_out = static_cast<uInt>(out.size - used);
  }
  out.Resize(s.total_out);
  out.size = s.total_out;
}

void UncompressInto(const void* input, size_t size, EngineBuffer& out) {
  if (size == 0) ZlibError(Z_STREAM_ERROR);  // an empty input is not a stream
  z_stream s{};
  int rc = inflateInit(&s);
  if (rc != Z_OK) ZlibError(rc);
  struct Ender {
    z_stream* s;
    ~Ender() { inflateEnd(s); }
  } ender{&s};
  // The buffer starts at the rounded input size and grows by it: a 1000-byte stream gets 1024
  // bytes, then 2048, then 3072, until the end marker is reached.
  const size_t step = RoundUp256(size);
  out.Resize(step);
  s.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  s.avail_in = static_cast<uInt>(size);
  s.next_out = out.data;
  s.avail_out = static_cast<uInt>(out.size);
  for (;;) {
    rc = inflate(&s, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_NEED_DICT || (rc != Z_OK && rc != Z_BUF_ERROR)) ZlibError(rc);
    // Full output is tested before used-up input, since zlib may have taken the whole input and
    // still hold output to deliver. Only with room left over does missing input mean a cut-off
    // stream.
    if (s.avail_out == 0) {
      size_t used = out.size - s.avail_out;
      out.Resize(out.size + step);
      s.next_out = out.data + used;
      s.avail_out = static_cast<uInt>(out.size - used);
    } else if (s.avail_in == 0 || rc == Z_BUF_ERROR) {
      // Input used up before the end marker, with room left for output.
      ZlibError(Z_BUF_ERROR);
    }
  }
  out.size = s.total_out;
}

// Numbers are accepted through their text form, so 12 gives the two bytes of "12"; empty text
// answers NULL.
void StrToBlob(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    RawByteString bytes = AnsiEncode(ValueText16(argv[0]));
    if (bytes.empty()) return sqlite3_result_null(ctx);
    sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void BlobToStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    int type = sqlite3_value_type(argv[0]);
    if (IsNumber(type)) return ResultError(ctx, u"Wrong argument for BlobToStr function");
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Read as a C string, so the result ends at the first zero byte of the value.
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    ResultText16(ctx, AnsiDecode(text != nullptr ? std::string_view(text) : std::string_view()));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void CompressFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    int type = sqlite3_value_type(argv[0]);
    if (IsNumber(type)) return ResultError(ctx, u"Wrong argument for Compress function");
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    const void* data = sqlite3_value_blob(argv[0]);
    int size = sqlite3_value_bytes(argv[0]);
    EngineBuffer out;
    CompressInto(data, static_cast<size_t>(size), out);
    int n = static_cast<int>(out.size);
    // The engine takes over the block without copying it and frees it with sqlite3_free.
    sqlite3_result_blob(ctx, out.Release(), n, sqlite3_free);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void UncompressFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    int type = sqlite3_value_type(argv[0]);
    if (IsNumber(type)) return ResultError(ctx, u"Wrong argument for Uncompress function");
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    const void* data = sqlite3_value_blob(argv[0]);
    int size = sqlite3_value_bytes(argv[0]);
    EngineBuffer out;
    UncompressInto(data, static_cast<size_t>(size), out);
    if (out.size == 0) return sqlite3_result_null(ctx);
    // The engine takes the length as an int, so the size is tested before it is narrowed.
    if (out.size > 0x7FFFFFFF) throw Exception(u"string or blob too big");
    int n = static_cast<int>(out.size);
    sqlite3_result_blob(ctx, out.Release(), n, sqlite3_free);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

// A row is either a scalar function, with func set, or an aggregate, with step and final set; the
// engine refuses a mix.
struct Registration {
  const char* name;
  int args;
  void (*func)(sqlite3_context*, int, sqlite3_value**);
  void (*step)(sqlite3_context*, int, sqlite3_value**);
  void (*final)(sqlite3_context*);
  int extraFlags;
};

// The file functions reach the file system: they are direct-only, so that a
// view or trigger stored in a database file cannot call them by itself.
constexpr int kFileAccess = SQLITE_DIRECTONLY;

// The engine tells functions apart by argument count too, so Sum2, Pos and Round have two rows
// each. Names ignore case: Lower, Upper and Round replace the engine's built-ins.
const Registration kRegistrations[] = {
    {"Sum2", 1, nullptr, Sum2Step1, Sum2Final, 0},
    {"Sum2", 2, nullptr, Sum2Step2, Sum2Final, 0},
    {"Pos", 2, Pos, nullptr, nullptr, 0},
    {"Pos", 3, Pos, nullptr, nullptr, 0},
    {"LastDelimiter", 2, LastDelimiter, nullptr, nullptr, 0},
    {"LowerCase", 1, LowerCase, nullptr, nullptr, 0},
    {"UpperCase", 1, UpperCase, nullptr, nullptr, 0},
    {"NameCase", 1, NameCase, nullptr, nullptr, 0},
    {"Lower", 1, LowerCase, nullptr, nullptr, 0},
    {"Upper", 1, UpperCase, nullptr, nullptr, 0},
    {"StrToBlob", 1, StrToBlob, nullptr, nullptr, 0},
    {"FormatFloat", 2, FormatFloat, nullptr, nullptr, 0},
    {"FileAsText", 1, FileAsText, nullptr, nullptr, kFileAccess},
    {"FileAsBlob", 1, FileAsBlob, nullptr, nullptr, kFileAccess},
    {"ExportToFile", 2, ExportToFile, nullptr, nullptr, kFileAccess},
    {"Round", 1, Round1, nullptr, nullptr, 0},
    {"Round", 2, Round2, nullptr, nullptr, 0},
    {"Mod", 2, Mod, nullptr, nullptr, 0},
    {"BlobToStr", 1, BlobToStr, nullptr, nullptr, 0},
    {"Compress", 1, CompressFunc, nullptr, nullptr, 0},
    {"Uncompress", 1, UncompressFunc, nullptr, nullptr, 0},
};

}  // namespace
}  // namespace qx_functions

void RegisterFunctions(sqlite3* Handle) {
  using namespace qx_functions;
  for (const Registration& r : kRegistrations) {
    sqlite3_create_function(Handle, r.name, r.args, SQLITE_UTF8 | r.extraFlags, nullptr, r.func, r.step,
                            r.final);
  }
}

std::vector<uint8_t> Compress(const void* data, size_t size) {
  qx_functions::EngineBuffer out;
  qx_functions::CompressInto(data, size, out);
  return std::vector<uint8_t>(out.data, out.data + out.size);
}

// The stream of an empty value gives an empty vector here, where the SQL function answers NULL.
std::vector<uint8_t> Uncompress(const void* data, size_t size) {
  qx_functions::EngineBuffer out;
  qx_functions::UncompressInto(data, size, out);
  return std::vector<uint8_t>(out.data, out.data + out.size);
}
