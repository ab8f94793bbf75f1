/*
 * Turns dialog kinds and buttons into texts and hands messages to ShowMessageDialog. The two
 * lookups give record addresses, not text, so the wording is read afresh at each call. An error
 * goes from ShowException through ExceptionMessage to MessageDlg, whose answer is dropped.
 */
#include "Dialogs.h"

#include "DialogTexts.h"
#include "Startup.h"
#include "core/Exceptions.h"

namespace {

PResStringRec TitleOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return &SMsgDlgWarning;
    case mtError: return &SMsgDlgError;
    case mtInformation: return &SMsgDlgInformation;
    case mtConfirmation: return &SMsgDlgConfirm;
    case mtCustom: break;
  }
  return nullptr;
}

PResStringRec CaptionOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return &SMsgDlgYes;
    case mbNo: return &SMsgDlgNo;
    case mbOK: return &SMsgDlgOK;
    case mbCancel: return &SMsgDlgCancel;
    case mbAbort: return &SMsgDlgAbort;
    case mbRetry: return &SMsgDlgRetry;
    case mbIgnore: return &SMsgDlgIgnore;
    case mbAll: return &SMsgDlgAll;
    case mbNoToAll: return &SMsgDlgNoToAll;
    case mbYesToAll: return &SMsgDlgYesToAll;
    case mbHelp: return &SMsgDlgHelp;
    case mbClose: return &SCloseButton;
  }
  // Reached only by a value outside the cases above, which then reads as OK.
  return &SMsgDlgOK;
}

}  // namespace

UnicodeString DialogTitle(TMsgDlgType DlgType) {
  const PResStringRec title = TitleOf(DlgType);
  return title != nullptr ? LoadResString(title) : UnicodeString(ProgramName);
}

UnicodeString ButtonCaption(TMsgDlgBtn Button) { return LoadResString(CaptionOf(Button)); }

UnicodeString DialogText(const UnicodeString& Msg) {
  UnicodeString text;
  text.reserve(Msg.size());
  for (size_t i = 0; i < Msg.size(); ++i) {
    if (Msg[i] != u'\r') {
      text += Msg[i];
      continue;
    }
    text += u'\n';
    // Skipping the line feed of a pair keeps it one break: "a\r\nb\rc" becomes "a\nb\nc".
    if (i + 1 < Msg.size() && Msg[i + 1] == u'\n') ++i;
  }
  return text;
}

TModalResult MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons) {
  // Attempt 0 sets an ordinary message apart from a retry question, counted from 1.
  return ShowMessageDialog({Msg, DlgType, Buttons, 0});
}

TModalResult RetryDlg(const UnicodeString& Msg, int Attempt) {
  return ShowMessageDialog({Msg, mtConfirmation, {mbYes, mbNo}, Attempt});
}

// The pointer must hold an exception, as rethrowing a null one is undefined.
UnicodeString ExceptionMessage(std::exception_ptr error) {
  UnicodeString text;
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    text = e.Message();
  } catch (const std::exception& e) {
    text = Utf8ToString(e.what());
  } catch (...) {
    text = u"Neznana napaka";
  }
  // Empty text gives code 0, below ".", and so stays empty. "Napaka 5" gains a full stop; "(5)"
  // does not, because ")" sorts before ".".
  const char16_t last = text.empty() ? u'\0' : text.back();
  if (last > u'.') text += u'.';
  return text;
}

void ShowException(std::exception_ptr error) { MessageDlg(ExceptionMessage(error), mtError, {mbOK}); }
