// TSQLite3BlobReader: a value read in pieces through the engine's blob I/O.
#include "qx_SQLite3BlobReader.h"

#include <sqlite3.h>

#include <algorithm>

TSQLite3BlobReader::TSQLite3BlobReader(TSQLite3Database& Database, const UnicodeString& Schema,
                                       const UnicodeString& Table, const UnicodeString& Column, int64_t Rowid)
    : FDatabase(Database) {
  FDatabase.CheckConnected();
  sqlite3_blob* opened = nullptr;
  const int rc = sqlite3_blob_open(FDatabase.Handle(), StringToUtf8(Schema).c_str(), StringToUtf8(Table).c_str(),
                                   StringToUtf8(Column).c_str(), Rowid, 0, &opened);
  // Whatever the engine hands back is owned from here, also when the check
  // below raises.
  TSQLite3BlobHandle blob(opened);
  if (rc != SQLITE_OK) CheckSQLiteResult(FDatabase.Handle(), rc, u"blob_open");
  FBlob = std::move(blob);
  FSize = sqlite3_blob_bytes(FBlob.get());
}

TSQLite3BlobReader::~TSQLite3BlobReader() = default;

size_t TSQLite3BlobReader::Read(void* Buffer, size_t Count) {
  // The engine reads at most an int's worth at a time.
  const int n = static_cast<int>(std::min<int64_t>({static_cast<int64_t>(Count), FSize - FOffset, 1 << 30}));
  if (n <= 0) return 0;
  CheckSQLiteResult(FDatabase.Handle(), sqlite3_blob_read(FBlob.get(), Buffer, n, static_cast<int>(FOffset)),
                    u"blob_read");
  FOffset += n;
  return static_cast<size_t>(n);
}
