// The package: the encrypted database beside the program whose table FILES
// holds every file of the suite, one zlib stream per row. The statements
// that both runs send to it, the settings of the queries that carry them,
// and the rules by which a row's texts are read: destination macros, the
// copy flag, attribute words and module prefixes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "qx_SQLite3Query.h"
#include "text/UnicodeText.h"

// Statements run through the connection.
inline constexpr std::u16string_view DeleteFilesSQL = u"delete from FILES";
inline constexpr std::u16string_view CountFilesSQL = u"select count(*) from FILES";
inline constexpr std::u16string_view VacuumSQL = u"vacuum";

// The inserting query: its two lines and its six parameters, bound by
// position 0 to 5 (five texts and the compressed content).
void SetUpInsertQuery(TSQLite3Query& Query, TSQLite3Database* Database);
// The reading query: its three lines, no parameters. Its sixth field, FILE,
// is a blob field with the unpacked content of the row's file.
void SetUpFilesQuery(TSQLite3Query& Query, TSQLite3Database* Database);

// The position of the columns in the reading query.
enum TFilesColumn { fcDestDir, fcDestName, fcFlags, fcAttribs, fcComponents, fcFile };

// The destination folder of a row: DESTDIR with the package's "\" turned
// into the platform's separator, then its first "{app}" replaced by
// App and its first "{userdesktop}" by UserDesktop (case counts). The
// separators are turned first so that those two folders are kept as given.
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

// Compresses the content of package rows: each file as one zlib stream at
// level 9, window bits 15, memory level 8, default strategy. One compressor
// serves a whole run, so that zlib's state is made once.
class TPackageCompressor {
 public:
  TPackageCompressor();
  ~TPackageCompressor();
  TPackageCompressor(const TPackageCompressor&) = delete;
  TPackageCompressor& operator=(const TPackageCompressor&) = delete;

  // Replaces Out with the stream of the Size bytes at Data. Raises Exception
  // "Compression error: ..." with zlib's reason.
  void Compress(const void* Data, size_t Size, std::vector<uint8_t>& Out);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
