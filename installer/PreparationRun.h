// The preparation run: what the hidden button "Naloži" starts, and what
// /PREPARE starts by itself. It refills the package from the suite's build
// folders below the build root, one compressed row per file inside one
// transaction, and compacts it. It reports to the window through IRunView
// and asks through the message dialogs.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CompressionPipeline.h"
#include "Package.h"
#include "RunView.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

class TPreparationRun {
 public:
  // Package: the connection to the package, closed, with its file and
  // password set; Insert: the inserting query on it (SetUpInsertQuery).
  // Both and the view must outlive the run.
  TPreparationRun(TSQLite3Database& Package, TSQLite3Query& Insert, IRunView& View);
  ~TPreparationRun();
  TPreparationRun(const TPreparationRun&) = delete;
  TPreparationRun& operator=(const TPreparationRun&) = delete;

  // Refills the package from the build folders below BuildRoot and shows
  // "Končano: " with the milliseconds it took. A file that cannot be read
  // is asked about again until the answer is No, which raises its error.
  // Every error is raised with the package closed and its previous rows
  // kept. The user's closing of the window stops the run between two files
  // or two pieces of one, rolls it back and closes the window; a complete
  // run closes it when CloseWhenDone (started by /PREPARE) says so.
  void Execute(const UnicodeString& BuildRoot, bool CloseWhenDone);

  // True once the package was committed and compacted.
  bool Complete() const { return FComplete; }

 private:
  // FileList := the plain files of the folder that match the mask (emptied
  // first with ClearFirst), in the order of the listing.
  void CollectFiles(const UnicodeString& Folder, const UnicodeString& Mask, bool ClearFirst);
  // One package row per entry of FileList, with the destination folder and
  // the texts given (empty ones stored as NULL). Each file is read here and
  // compressed by the pipeline; its row goes in once the rows before it
  // have, with at most a few files in flight.
  void AddFiles(const UnicodeString& DestDir, const UnicodeString& Flags, const UnicodeString& Attribs,
                const UnicodeString& Components);
  // Inserts the row of the oldest file in flight, once it is compressed.
  void InsertOldest();
  // Lets the window handle its messages; stops the run when the user asked
  // for it meanwhile.
  void KeepWindowAlive();

  TSQLite3Database& FPackage;
  TSQLite3Query& FInsert;
  IRunView& FView;
  bool FComplete = false;
  std::vector<UnicodeString> FileList;  // source files of the current step
  std::string MemoryStream;             // one source file
  // The row of a file in flight, without its content.
  struct TPendingRow {
    UnicodeString destDir, destName, flags, attribs, components;
    size_t bytes = 0;  // the file's size as read
  };
  std::deque<TPendingRow> FPending;                 // in the order of the files
  size_t FPendingBytes = 0;                         // the sizes of the files in flight
  std::unique_ptr<TCompressionPipeline> FPipeline;  // during Execute
};
