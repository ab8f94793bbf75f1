// The runs without the window: a fake view that records what the runs show
// and answers what they ask, and the package connection with the runs'
// queries, set up as the window sets up its own.
#pragma once

#include <array>
#include <filesystem>
#include <functional>

#include "Package.h"
#include "RunView.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

namespace installertest {

class FakeRunView : public IRunView {
 public:
  // What the runs showed last.
  UnicodeString status;
  int progressMax = 100;
  int progress = 0;
  bool installEnabled = true;
  bool closed = false;
  // The turns of the message loop so far; atTurn may act at one, as a user
  // would meanwhile (untick a box, close the window).
  int turns = 0;
  std::function<void(int turn)> atTurn;
  // The check boxes, by TModule; all ticked, as the window starts.
  std::array<bool, mdNone> checked{true, true, true, true, true, true};
  bool stopRequested = false;

  void ShowStatus(const UnicodeString& Text) override { status = Text; }
  void SetProgressRange(int Max) override { progressMax = Max; }
  void SetProgress(int Position) override { progress = Position; }
  void SetInstallEnabled(bool Enabled) override { installEnabled = Enabled; }
  void ProcessMessages() override {
    ++turns;
    if (atTurn) atTurn(turns);
  }
  bool IsModuleChecked(TModule Module) const override { return Module != mdNone && checked[Module]; }
  bool StopRequested() const override { return stopRequested; }
  void CloseWindow() override { closed = true; }
};

// The package beside a program file, with the reading and the inserting
// query on it.
struct PackageConnection {
  explicit PackageConnection(const std::filesystem::path& program) {
    SetUpPackageDatabase(db, Utf8ToString(program.string()));
    SetUpFilesQuery(files, &db);
    SetUpInsertQuery(insert, &db);
  }

  TSQLite3Database db;
  TSQLite3Query files;
  TSQLite3Query insert;
};

}  // namespace installertest
