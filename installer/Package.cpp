#include "Package.h"

#include <zlib.h>

#include <algorithm>

#include "Settings.h"
#include "core/Exceptions.h"
#include "db/FieldTypes.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"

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

void SetUpPackageDatabase(TSQLite3Database& Database, const UnicodeString& ProgramFile) {
  Database.SetDatabaseName(ChangeFileExt(ProgramFile, u".db3"));
  Database.SetPassword(PackagePassword());
}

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
             {u"select DESTDIR, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, typeof(FILE) \"FILETYPE:text\", "
              u"_rowid_ \"FILEROWID:largeint\"",
              u"from FILES", u"order by rowid"});
}

void SetUpDestinationsQuery(TSQLite3Query& Query, TSQLite3Database* Database) {
  SetUpQuery(Query, Database, {u"select DESTDIR, DESTNAME", u"from FILES", u"order by rowid"});
}

namespace {

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool HasControl(std::u16string_view text) { return std::any_of(text.begin(), text.end(), IsControl); }

#if defined(_WIN32)
// The names that Windows keeps for devices, in any case and with any
// extension ("nul.txt" is the device too).
bool IsDeviceName(std::u16string_view name) {
  std::u16string_view stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  const UnicodeString upper = UpperCaseAscii(UnicodeString(stem));
  static constexpr std::u16string_view kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL"};
  if (std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices)) return true;
  return upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")) && upper[3] >= u'1' &&
         upper[3] <= u'9';
}
#endif

// A name that this system's file systems take as the name of one plain
// entry. On Windows that excludes the characters Windows refuses in names,
// a name that ends in a full stop or a blank (Windows would drop them, so
// that the name meant another file), and the device names.
bool IsEntryNameHere(std::u16string_view name) {
  if (!IsNameOfOneEntry(name)) return false;
#if defined(_WIN32)
  if (name.find_first_of(u"<>\"|?*") != std::u16string_view::npos) return false;
  if (name.back() == u'.' || name.back() == u' ') return false;
  if (IsDeviceName(name)) return false;
#endif
  return true;
}

// The row's own part below its base: true when it lies inside Base, with
// its folders in Folders.
bool OwnFolders(const UnicodeString& Expanded, const UnicodeString& Base, std::vector<UnicodeString>& Folders) {
  if (Expanded.compare(0, Base.size(), Base) != 0) return false;
  std::u16string_view rest = std::u16string_view(Expanded).substr(Base.size());
  // The base "/" ends with the separator itself; any other base must be
  // followed by one, or end there.
  if (!rest.empty() && Base.back() != PathDelim && rest.front() != PathDelim) return false;
  Folders.clear();
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(PathDelim, start);
    if (end == std::u16string_view::npos) end = rest.size();
    const std::u16string_view part = rest.substr(start, end - start);
    if (part == u".." || HasControl(part)) return false;
    if (!part.empty() && part != u".") {
      if (!IsEntryNameHere(part)) return false;
      Folders.emplace_back(part);
    }
    start = end + 1;
  }
  return true;
}

// A text of the package as a dialog shows it: control characters as <XX>.
UnicodeString Printable(const UnicodeString& Text) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  UnicodeString out;
  for (char16_t c : Text) {
    if (IsControl(c)) {
      out += u'<';
      out += kHex[(c >> 4) & 15];
      out += kHex[c & 15];
      out += u'>';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool CheckRowDestination(const UnicodeString& DestDir, const UnicodeString& DestName, const UnicodeString& App,
                         const UnicodeString& UserDesktop, TRowDestination& Destination) {
  if (DestName.empty() || DestName == u"." || DestName == u".." || DestName.find(u'/') != UnicodeString::npos ||
      DestName.find(kPackageDelim) != UnicodeString::npos || HasControl(DestName) || !IsEntryNameHere(DestName))
    return false;
  const std::u16string_view dir(DestDir);
  TRowDestination::TBase base;
  if (dir.starts_with(u"{app}")) base = TRowDestination::dbApp;
  else if (dir.starts_with(u"{userdesktop}")) base = TRowDestination::dbUserDesktop;
  else return false;
  const UnicodeString& baseFolder = base == TRowDestination::dbApp ? App : UserDesktop;
  if (baseFolder.empty()) return false;
  if (!OwnFolders(ExpandDestDir(DestDir, App, UserDesktop), baseFolder, Destination.Folders)) return false;
  Destination.Base = base;
  Destination.Name = DestName;
  return true;
}

UnicodeString InvalidPackageMessage(const UnicodeString& PackageName, const UnicodeString& Reason) {
  return u"Paket " + PackageName + u" ni veljaven!\r\r" + Reason;
}

UnicodeString InvalidRowMessage(const UnicodeString& PackageName, const UnicodeString& DestDir,
                                const UnicodeString& DestName) {
  return InvalidPackageMessage(PackageName, u"Nedovoljen cilj datoteke: DESTDIR \"" + Printable(DestDir) +
                                                u"\", DESTNAME \"" + Printable(DestName) + u"\"");
}

UnicodeString ExpandDestDir(const UnicodeString& DestDir, const UnicodeString& App,
                            const UnicodeString& UserDesktop) {
  UnicodeString folder = DestDir;
  // On Windows "/" separates folders too.
  for (char16_t& c : folder) {
    if (c == kPackageDelim || PathDelimiters.find(c) != std::u16string_view::npos) c = PathDelim;
  }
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

struct TPackageExpander::TState {
  z_stream stream{};
  bool ready = false;
  std::vector<uint8_t> in, out;
};

TPackageExpander::TPackageExpander() : FState(std::make_unique<TState>()) {
  constexpr size_t kBuffer = 256 * 1024;
  FState->in.resize(kBuffer);
  FState->out.resize(kBuffer);
}

TPackageExpander::~TPackageExpander() {
  if (FState->ready) inflateEnd(&FState->stream);
}

uint64_t TPackageExpander::Expand(const std::function<size_t(void*, size_t)>& Read,
                                  const std::function<void(const void*, size_t)>& Write, const UnicodeString& Name) {
  z_stream& s = FState->stream;
  const int init = FState->ready ? inflateReset(&s) : inflateInit(&s);
  if (init != Z_OK) throw Exception(Name + u": " + Utf8ToString(zError(init)));
  FState->ready = true;
  auto fail = [&Name](int code) { throw Exception(Name + u": " + Utf8ToString(zError(code))); };

  s.avail_in = 0;
  bool inputEnded = false, anyInput = false;
  for (;;) {
    if (s.avail_in == 0 && !inputEnded) {
      const size_t n = Read(FState->in.data(), FState->in.size());
      inputEnded = n == 0;
      anyInput = anyInput || n > 0;
      s.next_in = FState->in.data();
      s.avail_in = static_cast<uInt>(n);
    }
    // An empty input is not a stream.
    if (!anyInput) fail(Z_STREAM_ERROR);
    s.next_out = FState->out.data();
    s.avail_out = static_cast<uInt>(FState->out.size());
    const int rc = inflate(&s, Z_NO_FLUSH);
    const size_t produced = FState->out.size() - s.avail_out;
    if (rc == Z_NEED_DICT || (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)) fail(rc);
    if (produced > 0) Write(FState->out.data(), produced);
    if (rc == Z_STREAM_END) return s.total_out;
    // The input used up before the end marker, with room left for output.
    if (s.avail_in == 0 && inputEnded && produced == 0) fail(Z_BUF_ERROR);
  }
}

struct TPackageCompressor::TState {
  z_stream stream{};
};

TPackageCompressor::TPackageCompressor() : FState(std::make_unique<TState>()) {
  const int rc = deflateInit2(&FState->stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) RaiseCompressionError(rc);
}

TPackageCompressor::~TPackageCompressor() { deflateEnd(&FState->stream); }

void TPackageCompressor::Compress(const void* Data, size_t Size, std::vector<uint8_t>& Out,
                                  const std::function<void()>& BetweenChunks) {
  z_stream& s = FState->stream;
  int rc = deflateReset(&s);
  if (rc != Z_OK) RaiseCompressionError(rc);
  Out.resize(deflateBound(&s, static_cast<uLong>(Size)));
  // The input goes in chunks, each followed by BetweenChunks; zlib counts
  // its output in 32 bits, so the output goes in slices too. The stream is
  // the same however the input is cut.
  constexpr size_t kSlice = size_t(1) << 30;
  const Bytef* in = static_cast<const Bytef*>(Data);
  size_t inLeft = Size;
  do {
    const size_t chunk = std::min(inLeft, CompressionChunk);
    const bool last = chunk == inLeft;
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = static_cast<uInt>(chunk);
    do {
      const size_t written = s.total_out;
      s.next_out = Out.data() + written;
      s.avail_out = static_cast<uInt>(std::min(Out.size() - written, kSlice));
      rc = deflate(&s, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) RaiseCompressionError(rc);
    } while (last ? rc != Z_STREAM_END : s.avail_in > 0);
    in += chunk;
    inLeft -= chunk;
    if (BetweenChunks && !last) BetweenChunks();
  } while (inLeft > 0);
  Out.resize(s.total_out);
}
