// TSQLite3QueryMemoStream: the query's read-only stream over a memo value.
#pragma once

#include <cstdint>

#include "stream/Stream.h"

// A read-only stream over a memo value in the single-byte code page.
class TSQLite3QueryMemoStream : public TStringStream {
 public:
  using TStringStream::TStringStream;
  // Raises EStreamError "Cannot write to a read-only stream".
  int64_t Write(const void* Buffer, int64_t Count) override;
};
