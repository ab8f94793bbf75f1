// Values that a query's fields deliver cut: a text longer than its field's
// size, an integer wider than its field. The shell prints values as their
// fields deliver them, so without a word a cut value would pass for the
// whole one.
#pragma once

#include <ostream>
#include <vector>

#include "Output.h"
#include "qx_SQLite3Query.h"

namespace qxsql {

// Watches the rows of one open query: compares what the engine holds for
// the current row with what each field delivered, and warns once per column
// of the result, naming the column and the alias hint that reads its values
// whole.
class CutValueWarnings {
 public:
  // Query must be open on Database. Warnings go to err.
  CutValueWarnings(TSQLite3Database& Database, TSQLite3Query& Query, std::ostream& err);

  // Column is the field's index among the query's fields; delivered is the
  // current row's value as the shell read it from the field.
  void Check(int Column, const TField& Field, const Value& delivered);

 private:
  bool TextCut(int EngineColumn, const TField& Field, const Value& delivered) const;
  bool IntegerCut(int EngineColumn, const Value& delivered) const;
  void Warn(int Column, const TField& Field);

  // The query's own statement, standing on the current row; null when it
  // cannot be found, and then nothing is checked.
  const TSQLite3Stmt* rows_ = nullptr;
  std::vector<bool> warned_;
  std::ostream& err_;
};

}  // namespace qxsql
