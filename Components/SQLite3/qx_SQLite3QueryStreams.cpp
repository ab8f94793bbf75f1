// The read-only streams of TSQLite3Query over blob and memo values, and the
// query's CreateBlobStream.
#include <cstdlib>
#include <cstring>

#include "qx_SQLite3Functions.h"
#include "qx_SQLite3Query.h"
#include "text/CodePage.h"

TSQLite3QueryBlobStream::TSQLite3QueryBlobStream(void* Data, int32_t Size, bool FreeData)
    : FData(FreeData ? Data : nullptr) {
  SetPointer(Data, Data != nullptr ? Size : 0);
}

TSQLite3QueryBlobStream::~TSQLite3QueryBlobStream() {
  // A block of the engine's is never released here.
  if (FData != nullptr) std::free(FData);
}

int64_t TSQLite3QueryBlobStream::Write(const void*, int64_t) { throw EStreamError(SReadOnlyStream); }

int64_t TSQLite3QueryMemoStream::Write(const void*, int64_t) { throw EStreamError(SReadOnlyStream); }

std::unique_ptr<TStream> TSQLite3Query::CreateBlobStream(TField* Field, TBlobStreamMode) {
  const int index = ColumnOf(Field);
  auto empty = [] { return std::make_unique<TSQLite3QueryBlobStream>(nullptr, 0, false); };
  if (index < 0 || index >= FColumnCount) return empty();
  TSQLite3Stmt& stmt = *FStatement;
  const int type = stmt.Column_Type(index);

  switch (Field->DataType()) {
    case ftMemo:
      if (type != 3) return empty();
      return std::make_unique<TSQLite3QueryMemoStream>(AnsiEncode(ColumnText(index)), TTextEncoding::Ansi);
    case ftWideMemo: {
      if (type != 3) return empty();
      void* text = const_cast<void*>(stmt.Column_Text16(index));
      return std::make_unique<TSQLite3QueryBlobStream>(text, stmt.Column_Bytes16(index), false);
    }
    default:
      break;
  }
  if (type != 4) return empty();
  const void* data = stmt.Column_Blob(index);
  const int size = stmt.Column_Bytes(index);
  if (!SameTextAscii(FColumnsInfo[static_cast<size_t>(index)].DeclType, u"zblob"))
    return std::make_unique<TSQLite3QueryBlobStream>(const_cast<void*>(data), size, false);

  // A zblob value is unpacked into a block the stream owns, so it stays
  // readable after the query moves on.
  const std::vector<uint8_t> unpacked = Uncompress(data, static_cast<size_t>(size));
  void* block = std::malloc(unpacked.empty() ? 1 : unpacked.size());
  if (block == nullptr) throw EOutOfMemory(SOutOfMemory);
  if (!unpacked.empty()) std::memcpy(block, unpacked.data(), unpacked.size());
  return std::make_unique<TSQLite3QueryBlobStream>(block, static_cast<int32_t>(unpacked.size()), true);
}
