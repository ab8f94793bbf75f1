// The error of the platform's lists (string lists, collections) when an
// index lies outside the list.
#pragma once

#include "core/Exceptions.h"

QX_DECLARE_EXCEPTION(EListError, Exception);
QX_DECLARE_EXCEPTION(EStringListError, EListError);

// Raises E with "List index out of bounds (%d)".
template <typename E>
[[noreturn]] void ListIndexError(int Index) {
  throw E(u"List index out of bounds (" + IntToStr(Index) + u")");
}
