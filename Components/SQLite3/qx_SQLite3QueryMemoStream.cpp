// TSQLite3QueryMemoStream: a read-only stream over a memo value.
#include "qx_SQLite3QueryMemoStream.h"

#include "qx_SQLite3Const.h"

int64_t TSQLite3QueryMemoStream::Write(const void*, int64_t) { throw EStreamError(SReadOnlyStream); }
