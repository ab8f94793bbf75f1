/*
 * Answers dialogs without a user by taking over the message-dialog hook. Once the mode begins,
 * each request gets its answer from UnattendedAnswer, and a line with the text and the chosen
 * caption goes to standard error before that answer is returned. The flag and the replaced handler
 * are shared state: the first is read by the reports, the second is kept for the end of the mode.
 */
#include "Unattended.h"

#include <algorithm>
#include <cstdio>

#include "shell/CommandLine.h"

namespace {

bool gUnattended = false;
TMessageDialogHandler gReplacedHandler;

bool HasButton(const TMessageDialogRequest& request, TMsgDlgBtn button) {
  return std::find(request.Buttons.begin(), request.Buttons.end(), button) != request.Buttons.end();
}

// The caption of the button that gives the answer, without its "&"; empty
// when no button gives it.
UnicodeString CaptionOf(const TMessageDialogRequest& request, TModalResult answer) {
  for (TMsgDlgBtn button : request.Buttons) {
    if (ModalResultOf(button) != answer) continue;
    UnicodeString caption = ButtonCaption(button);
    std::erase(caption, u'&');
    return caption;
  }
  return UnicodeString();
}

void WriteToStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool UnattendedRequested() {
  for (int i = 1; i <= ParamCount(); ++i) {
    if (Contains(UpperCaseAscii(ParamStr(i)), u"/SUPPRESSMSGBOXES")) return true;
  }
  return false;
}

TModalResult UnattendedAnswer(const TMessageDialogRequest& Request) {
  if (HasButton(Request, mbYes) && HasButton(Request, mbNo)) {
    // The attempt counts from 1, and 0 marks a question that is no retry. With UnattendedRetries
    // at 10, attempts 1 to 10 give Yes and attempt 11 gives No, which ends a loop that would
    // otherwise never stop.
    const int attempt = Request.RetryAttempt;
    return attempt > 0 && attempt <= UnattendedRetries ? mrYes : mrNo;
  }
  return ModalResultOf(DefaultButton(Request.Buttons));
}

void BeginUnattendedMode() {
  // A second call must not get further: it would store this mode's own handler as the replaced one
  // and lose the original.
  if (gUnattended) return;
  gUnattended = true;
  gReplacedHandler = SetMessageDialogHandler([](const TMessageDialogRequest& request) {
    const TModalResult answer = UnattendedAnswer(request);
    WriteToStandardError(StringToUtf8(DialogTitle(request.DlgType) + u": " + DialogText(request.Msg) + u" [" +
                                      CaptionOf(request, answer) + u"]\n"));
    return answer;
  });
}

bool IsUnattended() { return gUnattended; }

void EndUnattendedMode() {
  gUnattended = false;
  SetMessageDialogHandler(std::move(gReplacedHandler));
  gReplacedHandler = nullptr;
}

void ReportUnattended(const UnicodeString& text) {
  if (gUnattended) WriteToStandardError(StringToUtf8(text) + "\n");
}
