// TSQLite3QueryBlobStream: the query's read-only stream over a blob value.
#pragma once

#include <cstdint>

#include "stream/Stream.h"

// A read-only stream over a blob value: the engine's buffer of the current
// row (not owned), or a block the stream owns and frees (FreeData; a block
// from malloc).
class TSQLite3QueryBlobStream : public TCustomMemoryStream {
 public:
  TSQLite3QueryBlobStream(void* Data, int32_t Size, bool FreeData);
  ~TSQLite3QueryBlobStream() override;
  // Raises EStreamError "Cannot write to a read-only stream".
  int64_t Write(const void* Buffer, int64_t Count) override;

 private:
  void* FData;
};
