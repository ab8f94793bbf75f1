// Hooks into the user interface that the library calls: the screen cursor
// (with the SQL-wait cursor) and the message pump. Without a user interface
// they do nothing; a program with one installs its handlers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crSQLWait = -17;

class TScreen {
 public:
  TCursor Cursor() const { return FCursor; }
  // Stores the cursor and hands it to the installed handler, if any.
  void SetCursor(TCursor value);
  void SetCursorHandler(std::function<void(TCursor)> handler) { FHandler = std::move(handler); }

 private:
  TCursor FCursor = crDefault;
  std::function<void(TCursor)> FHandler;
};

TScreen& Screen();

namespace Application {
// Lets the user interface handle its pending messages; nothing without one.
void ProcessMessages();
void SetProcessMessagesHandler(std::function<void()> handler);
// Hands an exception to the application's handler; false when none is
// installed (the caller then lets it pass on).
bool HandleException(std::exception_ptr error);
void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);
}  // namespace Application
