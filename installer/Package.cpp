#include "Package.h"

#include <zlib.h>

#include <algorithm>

#include "core/Exceptions.h"
#include "db/FieldTypes.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"

namespace {

// The separator of the folders that the package names.
constexpr char16_t kPackageDelim = u'\\';

[[noreturn]] void RaiseCompressionError(int code) {
  throw Exception(u"Compression error: " + Utf8ToString(zError(code)));
}

void ReplaceFirst(UnicodeString& text, std::u16string_view macro, const UnicodeString& value) {
  const size_t at = text.find(macro);
  if (at != UnicodeString::npos) text.replace(at, macro.size(), value);
}

// Attaches the query and gives it its SQL lines in one change, so that its
// parameters are parsed once.
void SetUpQuery(TSQLite3Query& Query, TSQLite3Database* Database, std::initializer_list<const char16_t*> Lines) {
  Query.SetDatabase(Database);
  TStrings& sql = Query.SQL();
  sql.BeginUpdate();
  sql.Clear();
  for (const char16_t* line : Lines) sql.Add(line);
  sql.EndUpdate();
}

}  // namespace

void SetUpInsertQuery(TSQLite3Query& Query, TSQLite3Database* Database) {
  SetUpQuery(Query, Database,
             {u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)",
              u"values (:DESTDIR,:DESTNAME,:FLAGS,:ATTRIBS,:COMPONENTS,:FILE)"});
  TParams& params = Query.Params();
  for (int i = 0; i < 5; ++i) params[i].SetDataType(ftString);
  params[5].SetDataType(ftBlob);
}

void SetUpFilesQuery(TSQLite3Query& Query, TSQLite3Database* Database) {
  SetUpQuery(Query, Database,
             {u"select DESTDIR, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, uncompress(FILE) \"FILE:blob\"",
              u"from FILES", u"order by rowid"});
}

UnicodeString ExpandDestDir(const UnicodeString& DestDir, const UnicodeString& App,
                            const UnicodeString& UserDesktop) {
  UnicodeString folder = DestDir;
  std::replace(folder.begin(), folder.end(), kPackageDelim, PathDelim);
  ReplaceFirst(folder, u"{app}", App);
  ReplaceFirst(folder, u"{userdesktop}", UserDesktop);
  return folder;
}

bool OnlyIfDoesntExist(const UnicodeString& Flags) { return Contains(Flags, u"onlyifdoesntexist"); }

uint32_t AttributesOf(const UnicodeString& Attribs) {
  uint32_t attrs = 0;
  if (Contains(Attribs, u"system")) attrs |= faSysFile;
  if (Contains(Attribs, u"hidden")) attrs |= faHidden;
  if (Contains(Attribs, u"readonly")) attrs |= faReadOnly;
  return attrs;
}

TModule ModuleOf(const UnicodeString& DestName) {
  static constexpr std::u16string_view kPrefixes[] = {u"Lumar.", u"Zavik.", u"Pelin.",
                                                      u"Tromb.", u"Nuvel.", u"Moska."};
  for (size_t i = 0; i < std::size(kPrefixes); ++i) {
    if (std::u16string_view(DestName).starts_with(kPrefixes[i])) return static_cast<TModule>(i);
  }
  return mdNone;
}

struct TPackageCompressor::TState {
  z_stream stream{};
};

TPackageCompressor::TPackageCompressor() : FState(std::make_unique<TState>()) {
  const int rc = deflateInit2(&FState->stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) RaiseCompressionError(rc);
}

TPackageCompressor::~TPackageCompressor() { deflateEnd(&FState->stream); }

void TPackageCompressor::Compress(const void* Data, size_t Size, std::vector<uint8_t>& Out) {
  z_stream& s = FState->stream;
  int rc = deflateReset(&s);
  if (rc != Z_OK) RaiseCompressionError(rc);
  Out.resize(deflateBound(&s, static_cast<uLong>(Size)));
  // zlib counts in 32 bits: the input and the output go in slices.
  constexpr size_t kSlice = size_t(1) << 30;
  const Bytef* in = static_cast<const Bytef*>(Data);
  size_t inLeft = Size;
  do {
    const size_t inSlice = std::min(inLeft, kSlice);
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = static_cast<uInt>(inSlice);
    const size_t written = s.total_out;
    s.next_out = Out.data() + written;
    s.avail_out = static_cast<uInt>(std::min(Out.size() - written, kSlice));
    rc = deflate(&s, inLeft == inSlice ? Z_FINISH : Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) RaiseCompressionError(rc);
    const size_t used = inSlice - s.avail_in;
    in += used;
    inLeft -= used;
  } while (rc != Z_STREAM_END);
  Out.resize(s.total_out);
}
