#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <algorithm>

#include "DialogTexts.h"
#include "QtText.h"
#include "core/Exceptions.h"

namespace {

const char* const kModalResultProperty = "ModalResult";
const char* const kRetryAttemptProperty = "RetryAttempt";

TMessageDialogHandler& Handler() {
  static TMessageDialogHandler handler;
  return handler;
}

struct ButtonInfo {
  PResStringRec caption;
  TModalResult result;
};

ButtonInfo InfoOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return {&SMsgDlgYes, mrYes};
    case mbNo: return {&SMsgDlgNo, mrNo};
    case mbOK: return {&SMsgDlgOK, mrOk};
    case mbCancel: return {&SMsgDlgCancel, mrCancel};
    case mbAbort: return {&SMsgDlgAbort, mrAbort};
    case mbRetry: return {&SMsgDlgRetry, mrRetry};
    case mbIgnore: return {&SMsgDlgIgnore, mrIgnore};
    case mbAll: return {&SMsgDlgAll, mrAll};
    case mbNoToAll: return {&SMsgDlgNoToAll, mrNoToAll};
    case mbYesToAll: return {&SMsgDlgYesToAll, mrYesToAll};
    case mbHelp: return {&SMsgDlgHelp, mrHelp};
    case mbClose: return {&SCloseButton, mrClose};
  }
  return {&SMsgDlgOK, mrOk};
}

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

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

bool Has(const TMsgDlgButtons& buttons, TMsgDlgBtn b) {
  return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

// The window a dialog belongs to, so that it shows over it: the active one,
// else the first visible top-level window.
QWidget* DialogOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && qobject_cast<QMessageBox*>(w) == nullptr) return w;
  }
  return nullptr;
}

TModalResult Show(QMessageBox& dialog) {
  if (Handler()) return Handler()(dialog);
  dialog.exec();
  const TModalResult result = ModalResultOf(dialog.clickedButton());
  return result == mrNone ? mrCancel : result;
}

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageDialog(const UnicodeString& Msg, TMsgDlgType DlgType,
                                                 const TMsgDlgButtons& Buttons) {
  auto dialog = std::make_unique<QMessageBox>(DialogOwner());
  dialog->setIcon(IconOf(DlgType));
  const PResStringRec title = TitleOf(DlgType);
  dialog->setWindowTitle(title != nullptr ? ToQString(LoadResString(title))
                                          : QApplication::applicationName());
  // A carriage return breaks the line, as the suite's home system shows it.
  QString text = ToQString(Msg);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  dialog->setText(text);
  dialog->setTextFormat(Qt::PlainText);

  const TMsgDlgBtn defaultButton = Has(Buttons, mbOK)    ? mbOK
                                   : Has(Buttons, mbYes) ? mbYes
                                   : Buttons.empty()     ? mbOK
                                                         : Buttons.front();
  const TMsgDlgBtn escapeButton = Has(Buttons, mbCancel) ? mbCancel
                                  : Has(Buttons, mbNo)   ? mbNo
                                  : Has(Buttons, mbOK)   ? mbOK
                                  : Buttons.empty()      ? mbOK
                                                         : Buttons.back();
  for (TMsgDlgBtn b : Buttons) {
    const ButtonInfo info = InfoOf(b);
    // One role for all keeps the buttons in the order given, whatever
    // order the desktop's guidelines give the roles.
    QPushButton* button = dialog->addButton(ToQString(LoadResString(info.caption)), QMessageBox::ActionRole);
    button->setProperty(kModalResultProperty, info.result);
    if (b == defaultButton) dialog->setDefaultButton(button);
    if (b == escapeButton) dialog->setEscapeButton(button);
  }
  return dialog;
}

TModalResult ModalResultOf(const QAbstractButton* button) {
  if (button == nullptr) return mrNone;
  const QVariant value = button->property(kModalResultProperty);
  return value.isValid() ? value.toInt() : mrNone;
}

TModalResult MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons) {
  std::unique_ptr<QMessageBox> dialog = CreateMessageDialog(Msg, DlgType, Buttons);
  return Show(*dialog);
}

TModalResult RetryDlg(const UnicodeString& Msg, int Attempt) {
  std::unique_ptr<QMessageBox> dialog = CreateMessageDialog(Msg, mtConfirmation, {mbYes, mbNo});
  dialog->setProperty(kRetryAttemptProperty, Attempt);
  return Show(*dialog);
}

int RetryAttemptOf(const QMessageBox& dialog) {
  const QVariant value = dialog.property(kRetryAttemptProperty);
  return value.isValid() ? value.toInt() : 0;
}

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
  const char16_t last = text.empty() ? u'\0' : text.back();
  if (last > u'.') text += u'.';
  return text;
}

void ShowException(std::exception_ptr error) {
  std::unique_ptr<QMessageBox> dialog = CreateMessageDialog(ExceptionMessage(error), mtError, {mbOK});
  Show(*dialog);
}

void SetMessageDialogHandler(TMessageDialogHandler handler) { Handler() = std::move(handler); }
