// Byte streams of the platform: the abstract stream with its position,
// memory-backed streams over a caller's block or an owned one, the text
// stream that holds an encoded text, and the file stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "files/FileHandle.h"
#include "text/UnicodeText.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes; answers how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes; answers how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; answers the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();

  // Read or write exactly count bytes, or raise EReadError ("Stream read
  // error") / EWriteError ("Stream write error").
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's current position; a count of 0 copies
  // the whole source from its start. Answers the number of bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over a memory block that someone else provides. Reading and
// positioning work on the block; writing is left to the descendants.
class TCustomMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  const void* Memory() const { return FMemory; }

 protected:
  void SetPointer(const void* ptr, int64_t size) {
    FMemory = ptr;
    FSize = size;
  }

 private:
  const void* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// A growable stream that owns its bytes.
class TMemoryStream : public TCustomMemoryStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override;
  const std::string& Bytes() const { return FData; }
  void Clear();

 protected:
  // Takes over bytes as the whole content, positioned at the start.
  void Take(std::string bytes);
  std::string FData;
};

// The encodings a text stream knows: the single-byte ANSI code page, UTF-8
// and UTF-16 (little-endian).
enum class TTextEncoding { Ansi, Utf8, Unicode };

// A memory stream that holds a text in a given encoding.
class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const UnicodeString& text = {}, TTextEncoding encoding = TTextEncoding::Ansi);
  // A stream over bytes that are already encoded.
  TStringStream(std::string bytes, TTextEncoding encoding);
  TTextEncoding Encoding() const { return FEncoding; }
  // The whole content decoded.
  UnicodeString DataString() const;

 private:
  TTextEncoding FEncoding;
};

enum TFileMode : uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFF00,  // create or replace, then read and write
};

// A stream over a file. Opening failures raise EFOpenError ("Cannot open
// file \"%s\". %s") or EFCreateError ("Cannot create file \"%s\". %s").
class TFileStream : public TStream {
 public:
  TFileStream(const UnicodeString& fileName, uint32_t mode);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  const UnicodeString& FileName() const { return FFileName; }

 private:
  UnicodeString FFileName;
  TFileHandle FFile;
};
