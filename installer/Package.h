// The package: the encrypted database beside the program whose table FILES
// holds every file of the suite, one zlib stream per row. The statements
// that both runs send to it, the settings of the queries that carry them,
// and the rules by which a row's texts are read: destination macros, the
// copy flag, attribute words and module prefixes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "qx_SQLite3Query.h"
#include "text/UnicodeText.h"

// Statements run through the connection.
inline constexpr std::u16string_view DeleteFilesSQL = u"delete from FILES";
inline constexpr std::u16string_view CountFilesSQL = u"select count(*) from FILES";
inline constexpr std::u16string_view VacuumSQL = u"vacuum";

// The connection to the package of the program file: the file beside it
// with the extension ".db3", keyed with the package password (Settings).
void SetUpPackageDatabase(TSQLite3Database& Database, const UnicodeString& ProgramFile);

// The inserting query: its two lines and its six parameters, bound by
// position 0 to 5 (five texts and the compressed content).
void SetUpInsertQuery(TSQLite3Query& Query, TSQLite3Database* Database);
// The reading query: its three lines, no parameters. Besides the five texts
// it gives the storage class of FILE ("null", "blob", "text", ...) and the
// row's rowid, by which the installation reads FILE in pieces
// (TSQLite3BlobReader) instead of as one value, so that a file of any size
// needs bounded memory.
void SetUpFilesQuery(TSQLite3Query& Query, TSQLite3Database* Database);
// The checking query: DESTDIR and DESTNAME of every row, in the order of the
// reading query, without the contents.
void SetUpDestinationsQuery(TSQLite3Query& Query, TSQLite3Database* Database);

// The position of the columns in the reading query.
enum TFilesColumn { fcDestDir, fcDestName, fcFlags, fcAttribs, fcComponents, fcFileType, fcFileRowid };

// The table and the column that hold the contents, and the name of the rowid
// in the reading query. A package whose FILES has a column of that name is
// not valid: its rowid could not be reached.
inline constexpr std::u16string_view FilesTable = u"FILES";
inline constexpr std::u16string_view FileColumn = u"FILE";
inline constexpr std::u16string_view RowidName = u"_rowid_";
// The statement that tells whether FILES is an ordinary table with rowids:
// 1 when it is; 0 for a view, a virtual table, a table without rowid, or one
// with a column named as the rowid; -1 when there is no FILES.
inline constexpr std::u16string_view FilesKindSQL =
    u"select coalesce((select type = 'table' and wr = 0 and not exists "
    u"(select 1 from pragma_table_info('FILES') where upper(name) = '_ROWID_') "
    u"from pragma_table_list('FILES') where schema = 'main'), -1)";

// Where a package row writes: below the target folder ({app}) or below the
// desktop ({userdesktop}), the row's own folders there, and the file name.
struct TRowDestination {
  enum TBase { dbApp, dbUserDesktop };
  TBase Base = dbApp;
  std::vector<UnicodeString> Folders;  // below the base, in order
  UnicodeString Name;                  // DESTNAME
};

// The check of a row before anything is written. The row is accepted only
// when all of these hold:
//   - DESTDIR begins with "{app}" or "{userdesktop}";
//   - DESTNAME is one plain name: not empty, not "." or "..", without "/",
//     "\" or control characters;
//   - DESTDIR expanded as ExpandDestDir does lies inside App (for "{app}")
//     or inside UserDesktop (for "{userdesktop}"), and no folder of the
//     row's own part below it is "..", or holds a control character;
//   - on Windows DESTNAME and those folders are names Windows keeps as
//     they are: without ":" (a stream of a file), "<", ">", `"`, "|", "?"
//     or "*", not ending in "." or a blank, and no device name (CON, NUL,
//     COM1, ...).
// App and UserDesktop are normalised folders (NormaliseFolder), neither
// empty. On acceptance Destination tells where the row writes ("." and
// empty parts of its own folders left out).
bool CheckRowDestination(const UnicodeString& DestDir, const UnicodeString& DestName, const UnicodeString& App,
                         const UnicodeString& UserDesktop, TRowDestination& Destination);

// The refusal of a package whose row would write elsewhere: it names the
// package file, says that it is not valid, and names the row's DESTDIR and
// DESTNAME, with control characters shown as <XX>.
UnicodeString InvalidRowMessage(const UnicodeString& PackageName, const UnicodeString& DestDir,
                                const UnicodeString& DestName);
// The refusal of a package for another reason (Reason: one sentence).
UnicodeString InvalidPackageMessage(const UnicodeString& PackageName, const UnicodeString& Reason);

// The destination folder of a row: DESTDIR with the package's "\" (and on
// Windows "/" as well) turned into the platform's separator, then its first
// "{app}" replaced by App and its first "{userdesktop}" by UserDesktop (case
// counts). The separators are turned first so that those two folders are
// kept as given.
UnicodeString ExpandDestDir(const UnicodeString& DestDir, const UnicodeString& App,
                            const UnicodeString& UserDesktop);

// True when FLAGS asks to write the row only where its file is missing.
bool OnlyIfDoesntExist(const UnicodeString& Flags);
// The attributes that ATTRIBS adds ("system", "hidden", "readonly"; case
// counts).
uint32_t AttributesOf(const UnicodeString& Attribs);

// The six modules, by the prefix of DESTNAME that marks their files.
enum TModule { mdLumar, mdZavik, mdPelin, mdTromb, mdNuvel, mdMoska, mdNone };
TModule ModuleOf(const UnicodeString& DestName);

// Inflates the content of a package row: one zlib stream, read in pieces and
// written in pieces, so that a file of any size needs only two buffers. It
// accepts what the SQL function Uncompress accepts: one complete stream
// (bytes after its end are ignored); an empty, damaged or truncated stream,
// or one that needs a dictionary, raises Exception "<Name>: <zlib's reason>"
// (such as "Lumar.exe: data error").
class TPackageExpander {
 public:
  TPackageExpander();
  ~TPackageExpander();
  TPackageExpander(const TPackageExpander&) = delete;
  TPackageExpander& operator=(const TPackageExpander&) = delete;

  // Read fills a buffer and answers how many bytes it gave, 0 at the end;
  // Write takes the inflated bytes. Answers the number of bytes written.
  uint64_t Expand(const std::function<size_t(void*, size_t)>& Read,
                  const std::function<void(const void*, size_t)>& Write, const UnicodeString& Name);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// The most input the compressor takes between two calls of its callback.
inline constexpr size_t CompressionChunk = size_t(1) << 20;

// Compresses the content of package rows: each file as one zlib stream at
// level 9, window bits 15, memory level 8, default strategy. One compressor
// serves a whole run, so that zlib's state is made once.
class TPackageCompressor {
 public:
  TPackageCompressor();
  ~TPackageCompressor();
  TPackageCompressor(const TPackageCompressor&) = delete;
  TPackageCompressor& operator=(const TPackageCompressor&) = delete;

  // Replaces Out with the stream of the Size bytes at Data. The input goes
  // to zlib in chunks of CompressionChunk bytes, and BetweenChunks (when
  // given) runs after each chunk but the last: the preparation lets its
  // window repaint there, and may stop by raising. Raises Exception
  // "Compression error: ..." with zlib's reason.
  void Compress(const void* Data, size_t Size, std::vector<uint8_t>& Out,
                const std::function<void()>& BetweenChunks = {});

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
