// TSQLite3QueryBlobStream: a read-only stream over a blob value, the
// engine's buffer or a block of its own.
#include "qx_SQLite3QueryBlobStream.h"

#include <cstdlib>

#include "qx_SQLite3Const.h"

TSQLite3QueryBlobStream::TSQLite3QueryBlobStream(void* Data, int32_t Size, bool FreeData)
    : FData(FreeData ? Data : nullptr) {
  SetPointer(Data, Data != nullptr ? Size : 0);
}

TSQLite3QueryBlobStream::~TSQLite3QueryBlobStream() {
  // A block of the engine's is never released here.
  if (FData != nullptr) std::free(FData);
}

int64_t TSQLite3QueryBlobStream::Write(const void*, int64_t) { throw EStreamError(SReadOnlyStream); }
