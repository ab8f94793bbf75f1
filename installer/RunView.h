// What the installation and the preparation runs report to and ask of the
// window they run in: the status line, the progress bar, the install
// button, the window's pending messages, the module check boxes, the
// user's wish to stop, and the window's closing. The main window implements
// it; tests implement it with a fake. Dialogs do not go through the view:
// they go through the platform's message-dialog hook (Dialogs.h).
#pragma once

#include "Package.h"
#include "text/UnicodeText.h"

class IRunView {
 public:
  virtual ~IRunView() = default;

  // The status line shows the text; the window repaints at the next
  // ProcessMessages.
  virtual void ShowStatus(const UnicodeString& Text) = 0;
  // The progress bar runs from 0 to Max and stands at Position.
  virtual void SetProgressRange(int Max) = 0;
  virtual void SetProgress(int Position) = 0;
  // The button that starts an installation, disabled while one walks.
  virtual void SetInstallEnabled(bool Enabled) = 0;
  // Lets the window handle its pending messages: it repaints, and the user
  // may change a check box or close the window meanwhile.
  virtual void ProcessMessages() = 0;
  // The module's check box is ticked at this moment: the installation reads
  // the boxes row by row, so a box changed during the walk counts from the
  // next row on.
  virtual bool IsModuleChecked(TModule Module) const = 0;
  // The user asked the run to stop (closed the window during the run).
  virtual bool StopRequested() const = 0;
  // Closes the window: the run is over (it ends the program).
  virtual void CloseWindow() = 0;
};
