// The error kinds of the platform: the general Exception with its UTF-16
// message, and the kinds derived from it that the library and the dataset
// framework raise.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/UnicodeText.h"

class Exception : public std::exception {
 public:
  explicit Exception(UnicodeString message) : FMessage(std::move(message)), FUtf8(StringToUtf8(FMessage)) {}
  const UnicodeString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  UnicodeString FMessage;
  std::string FUtf8;
};

#define QX_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  }

// Misuse of a connection or dataset; the text carries the component's name.
QX_DECLARE_EXCEPTION(EDatabaseError, Exception);
// Conversions of values (texts to numbers, Julian days to dates, variants).
QX_DECLARE_EXCEPTION(EConvertError, Exception);
QX_DECLARE_EXCEPTION(EVariantError, Exception);
// Streams (read-only streams, files).
QX_DECLARE_EXCEPTION(EStreamError, Exception);
QX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
QX_DECLARE_EXCEPTION(EFCreateError, EStreamError);
QX_DECLARE_EXCEPTION(EWriteError, EStreamError);
QX_DECLARE_EXCEPTION(EReadError, EStreamError);
// Arithmetic, with the platform's texts.
QX_DECLARE_EXCEPTION(EMathError, Exception);
QX_DECLARE_EXCEPTION(EDivByZero, EMathError);    // "Division by zero" (integer)
QX_DECLARE_EXCEPTION(EZeroDivide, EMathError);   // "Floating point division by zero"
QX_DECLARE_EXCEPTION(EInvalidOp, EMathError);    // "Invalid floating point operation"
QX_DECLARE_EXCEPTION(EOverflow, EMathError);     // "Floating point overflow"
QX_DECLARE_EXCEPTION(EOutOfMemory, Exception);   // "Out of memory"
// A failed assertion: its message is followed by the source and line.
QX_DECLARE_EXCEPTION(EAssertionFailed, Exception);
// A failed operating-system call, with the system's reason.
QX_DECLARE_EXCEPTION(EOSError, Exception);

// Raises EAssertionFailed with "%s (%s, line %d)".
[[noreturn]] void AssertionFailed(const UnicodeString& message, const char* file, int line);
#define QX_ASSERT(cond, msg) \
  do { if (!(cond)) AssertionFailed((msg), __FILE__, __LINE__); } while (0)

// The system's text for an error code, as every service of the platform
// reports a failure: an errno value on POSIX systems, a Win32 error code on
// Windows (core/SysErrorCodes.h; core/posix/SysErrorMessagePosix.cpp,
// core/win32/SysErrorMessageWin32.cpp).
UnicodeString SysErrorMessage(int errnum);
// Fills the "%s" placeholders of a message pattern with args, in order; a
// placeholder beyond the last argument stays as it is.
UnicodeString FillPlaceholders(std::u16string_view pattern, std::initializer_list<UnicodeString> args);
// The text of a failed file operation (SFOpenErrorEx and its kin): the
// pattern's first "%s" is the file's name, its second the system's reason
// for errnum.
UnicodeString FileErrorText(std::u16string_view pattern, const UnicodeString& fileName, int errnum);

// The platform's out-of-memory text.
extern const char16_t* const SOutOfMemory;
