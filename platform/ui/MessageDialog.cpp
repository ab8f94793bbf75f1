/*
 * Routes each dialog request through one process-wide handler, which SetMessageDialogHandler swaps
 * and ShowMessageDialog calls. With no handler installed, EscapeButton picks a button from the
 * request and ModalResultOf turns it into the answer. DefaultButton takes no part in that path.
 */
#include "ui/MessageDialog.h"

#include <algorithm>

namespace {

// Built on the first call, so a handler can be installed even while other static objects are still
// being constructed.
TMessageDialogHandler& InstalledHandler() {
  static TMessageDialogHandler handler;
  return handler;
}

bool Has(const TMsgDlgButtons& buttons, TMsgDlgBtn button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
  }
  return mrOk;
}

TMsgDlgBtn DefaultButton(const TMsgDlgButtons& Buttons) {
  if (Has(Buttons, mbOK)) return mbOK;
  if (Has(Buttons, mbYes)) return mbYes;
  return Buttons.empty() ? mbOK : Buttons.front();
}

// {mbAbort, mbRetry} holds none of the three preferred buttons, so the last one, mbRetry, is
// taken.
TMsgDlgBtn EscapeButton(const TMsgDlgButtons& Buttons) {
  if (Has(Buttons, mbCancel)) return mbCancel;
  if (Has(Buttons, mbNo)) return mbNo;
  if (Has(Buttons, mbOK)) return mbOK;
  return Buttons.empty() ? mbOK : Buttons.back();
}

TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler Handler) {
  // The move leaves the slot in an unspecified state, so the assignment must follow before
  // anything reads it.
  TMessageDialogHandler previous = std::move(InstalledHandler());
  InstalledHandler() = std::move(Handler);
  return previous;
}

TModalResult ShowMessageDialog(const TMessageDialogRequest& Request) {
  if (InstalledHandler()) return InstalledHandler()(Request);
  return ModalResultOf(EscapeButton(Request.Buttons));
}
