// The owner's moves and the loops that every back end of TFileHandle
// shares; the single calls are the back end's.
#include "files/FileHandle.h"

#include <utility>

#include "core/SysErrorCodes.h"

TFileHandle::~TFileHandle() { Close(); }

// The source is left without a file, so its destructor does not close the handle a second time.
TFileHandle::TFileHandle(TFileHandle&& other) noexcept : FHandle(std::exchange(other.FHandle, kNoNativeHandle)) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  // Without this test, moving a handle to itself would close its file and lose it.
  if (this != &other) {
    Close();
    FHandle = std::exchange(other.FHandle, kNoNativeHandle);
  }
  return *this;
}

bool TFileHandle::WriteAll(const void* Data, size_t Size, int* Error) const {
  const char* p = static_cast<const char*>(Data);
  while (Size > 0) {
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at the
    // fifth with 6 left.
    const int64_t n = Write(p, Size, Error);
    if (n < 0) return false;
    p += n;
    Size -= static_cast<size_t>(n);
  }
  return true;
}

bool TFileHandle::ReadChunks(const std::function<void(const char* Data, size_t Size)>& Sink, int* Error) const {
  char buffer[65536];
  for (;;) {
    const int64_t n = Read(buffer, sizeof buffer, Error);
    if (n < 0) return false;
    if (n == 0) return true;
    // The buffer is used again for the next piece, so Sink must copy what it wants to keep.
    Sink(buffer, static_cast<size_t>(n));
  }
}

// After a failed read, Content still holds the pieces that arrived before it.
bool TFileHandle::ReadToEnd(std::string& Content, int* Error) const {
  return ReadChunks([&](const char* data, size_t size) { Content.append(data, size); }, Error);
}

bool ReadWholeFile(const UnicodeString& Path, std::string& Content, TWholeFileFailure& Failure) {
  Content.clear();
  Failure = {true, 0};
  const TFileHandle file = TFileHandle::Open(Path, TFileAccess::Read, TFileOpening::Existing, &Failure.Error);
  if (!file.IsOpen()) return false;
  TEntryInfo info;
  // Some systems let a folder be opened for reading, so it is refused here, while AtOpening is
  // still true.
  if (file.Info(info) && info.Kind == TEntryInfo::ekFolder) {
    Failure.Error = kErrIsFolder;
    return false;
  }
  Failure.AtOpening = false;
  return file.ReadToEnd(Content, &Failure.Error);
}
