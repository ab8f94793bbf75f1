// TSQLite3Engine: the one engine of the process.
#pragma once

#include "text/UnicodeText.h"

// The one engine of the process. It is initialised before the first
// connection opens and lives until the program ends; connections,
// statements and SQL functions only call it.
class TSQLite3Engine {
 public:
  static TSQLite3Engine& Instance();
  // The engine's version text, such as "3.42.0".
  UnicodeString Version() const;

 private:
  TSQLite3Engine();
};
