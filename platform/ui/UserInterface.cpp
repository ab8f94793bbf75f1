/*
 * Keeps the screen and the handlers in function-local statics, so installing a handler replaces
 * the former one for the whole process.
 */
#include "ui/UserInterface.h"

void TScreen::SetCursor(TCursor value) {
  // Stored first, so a handler that reads Cursor() sees the new value.
  FCursor = value;
  if (FHandler) FHandler(value);
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

namespace Application {
namespace {
std::function<void()>& PumpHandler() {
  static std::function<void()> handler;
  return handler;
}
std::function<void(std::exception_ptr)>& ErrorHandler() {
  static std::function<void(std::exception_ptr)> handler;
  return handler;
}
}  // namespace

void ProcessMessages() {
  // Calling an empty std::function throws, hence the test.
  if (PumpHandler()) PumpHandler()();
}
void SetProcessMessagesHandler(std::function<void()> handler) { PumpHandler() = std::move(handler); }

bool HandleException(std::exception_ptr error) {
  if (!ErrorHandler()) return false;
  ErrorHandler()(error);
  return true;
}
void SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  ErrorHandler() = std::move(handler);
}
}  // namespace Application
