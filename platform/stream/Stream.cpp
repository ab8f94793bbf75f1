/*
 * Implements typed byte transfer on top of three primitives, Read, Write and Seek, which the
 * memory and file streams each supply. The exact-count calls repeat a primitive until the request
 * is met, and CopyFrom is built on them. Memory streams read through a pointer, size and position
 * kept in the base class, so code that changes the owned bytes must set that pointer again before
 * the next read. The text stream encodes once on construction and decodes its whole content on
 * request, while the file stream turns failed opens, reads and writes into exceptions that carry
 * the file name and system error.
 */
#include "stream/Stream.h"

#include <algorithm>
#include <cstring>

#include "core/SysConst.h"
#include "text/CodePage.h"

// --- TStream -----------------------------------------------------------------

int64_t TStream::Size() {
  // The size is found by seeking to the end, so the old position is taken first and put back
  // afterwards.
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

// A short read is no failure here: a request for 10 bytes may be met by 6 and then 4. When the
// source ends early, the bytes read so far stay in the buffer and the position stays advanced.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Read(p, count);
    if (n <= 0) throw EReadError(SReadError);
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Write(p, count);
    // No progress counts as failure too; otherwise a Write that answers 0 would loop forever.
    if (n <= 0) throw EWriteError(SWriteError);
    p += n;
    count -= n;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  // A memory-backed source is written straight from its block.
  if (auto* mem = dynamic_cast<TCustomMemoryStream*>(&source)) {
    const int64_t pos = mem->Position();
    // Checked before anything is written, so a source that is too short leaves the target
    // untouched. The block loop below may already have written earlier blocks when it fails.
    if (pos + count > mem->Size()) throw EReadError(SReadError);
    WriteBuffer(static_cast<const uint8_t*>(mem->Memory()) + pos, count);
    mem->SetPosition(pos + count);
    return total;
  }
  // At most 65536 bytes are held at once: 150000 bytes go as 65536, 65536 and 18928.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return total;
}

// --- TCustomMemoryStream ---------------------------------------------------

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // Seek may leave the position beyond the end; this test keeps the subtraction below positive.
  if (count <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, static_cast<const uint8_t*>(FMemory) + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    case TSeekOrigin::soEnd: FPosition = FSize + offset; break;
  }
  // Only the lower bound is enforced, since a position past the end is valid for a later write.
  if (FPosition < 0) FPosition = 0;
  return FPosition;
}

// --- TMemoryStream -------------------------------------------------------------

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t pos = Position();
  // Grows only when the write passes the end, and fills any gap with zeros: 2 bytes written at
  // position 6 of a 4-byte stream give 8 bytes, with bytes 4 and 5 zero.
  if (static_cast<size_t>(pos + count) > FData.size()) FData.resize(static_cast<size_t>(pos + count));
  std::memcpy(FData.data() + pos, buffer, static_cast<size_t>(count));
  // Resizing may have moved the bytes, so the base class needs the new address.
  SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
  SetPosition(pos + count);
  return count;
}

void TMemoryStream::Take(std::string bytes) {
  FData = std::move(bytes);
  // The address is taken after the move, because a short string's characters lie inside the string
  // object itself.
  SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
  SetPosition(0);
}

void TMemoryStream::Clear() {
  FData.clear();
  SetPointer(nullptr, 0);
  SetPosition(0);
}

// --- TStringStream -----------------------------------------------------------

namespace {

// The ANSI form can lose text: a character outside the code page becomes '?', and DataString
// cannot bring it back.
std::string Encode(const UnicodeString& text, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Ansi: return AnsiEncode(text);
    case TTextEncoding::Utf8: return StringToUtf8(text);
    case TTextEncoding::Unicode: break;
  }
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

}  // namespace

TStringStream::TStringStream(const UnicodeString& text, TTextEncoding encoding) : FEncoding(encoding) {
  Take(Encode(text, encoding));
}

TStringStream::TStringStream(std::string bytes, TTextEncoding encoding) : FEncoding(encoding) {
  Take(std::move(bytes));
}


// Decodes from the first byte, whatever the position, and includes bytes written after
// construction.
UnicodeString TStringStream::DataString() const {
  const char* p = FData.data();
  switch (FEncoding) {
    case TTextEncoding::Ansi: return AnsiDecode(std::string_view(p, FData.size()));
    case TTextEncoding::Utf8: return Utf8ToString(std::string_view(p, FData.size()));
    case TTextEncoding::Unicode: break;
  }
  // Two bytes make one unit, so an odd last byte is dropped: 5 bytes give 2 units.
  UnicodeString text(FData.size() / 2, u'\0');
  std::memcpy(text.data(), FData.data(), text.size() * 2);
  return text;
}

// --- TFileStream -------------------------------------------------------------

TFileStream::TFileStream(const UnicodeString& fileName, uint32_t mode) : FFileName(fileName) {
  int error = 0;
  // Compared as a whole and before the masking below, because the low two bits of fmCreate are 0
  // and would read as fmOpenRead.
  if (mode == fmCreate) {
    FFile = TFileHandle::Open(fileName, TFileAccess::ReadWrite, TFileOpening::CreateOrTruncate, &error);
    if (!FFile.IsOpen()) throw EFCreateError(FileErrorText(SFCreateErrorEx, fileName, error));
    return;
  }
  // Only the low two bits choose the access; the value 3 matches neither test and stays read-only.
  TFileAccess access = TFileAccess::Read;
  if ((mode & 3) == fmOpenWrite) access = TFileAccess::Write;
  if ((mode & 3) == fmOpenReadWrite) access = TFileAccess::ReadWrite;
  FFile = TFileHandle::Open(fileName, access, TFileOpening::Existing, &error);
  if (!FFile.IsOpen()) throw EFOpenError(FileErrorText(SFOpenErrorEx, fileName, error));
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int error = 0;
  const int64_t n = FFile.Read(buffer, static_cast<size_t>(count), &error);
  if (n < 0) throw EReadError(FileErrorText(SFReadErrorEx, FFileName, error));
  return n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int error = 0;
  const int64_t n = FFile.Write(buffer, static_cast<size_t>(count), &error);
  // A full disk or a failing device is reported with the system's reason.
  if (n < 0) throw EWriteError(FileErrorText(SFWriteErrorEx, FFileName, error));
  return n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  TFileSeekFrom from = TFileSeekFrom::Begin;
  if (origin == TSeekOrigin::soCurrent) from = TFileSeekFrom::Current;
  if (origin == TSeekOrigin::soEnd) from = TFileSeekFrom::End;
  const int64_t pos = FFile.Seek(offset, from);
  return pos < 0 ? 0 : pos;
}
