/*
 * Builds a QMessageBox from a dialog request, runs it modally and turns the clicked button back
 * into a modal result. The result travels on the button itself as a dynamic property, written when
 * the dialog is built and read after it closes.
 */
#include "qt/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "Dialogs.h"
#include "controls/qt/QtText.h"

namespace {

const char* const kModalResultProperty = "ModalResult";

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

// The window a dialog belongs to, so that it shows over it: the active one,
// else the first visible top-level window.
QWidget* DialogOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Message boxes are passed over, so a new dialog does not take another dialog as its owner by
    // this way.
    if (w->isVisible() && qobject_cast<QMessageBox*>(w) == nullptr) return w;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageDialog(const UnicodeString& Msg, TMsgDlgType DlgType,
                                                 const TMsgDlgButtons& Buttons) {
  auto dialog = std::make_unique<QMessageBox>(DialogOwner());
  dialog->setIcon(IconOf(DlgType));
  dialog->setWindowTitle(ToQString(DialogTitle(DlgType)));
  dialog->setText(ToQString(DialogText(Msg)));
  // By default Qt guesses the format from the text; a message holding something like "<b>" could
  // then be shown as markup with those characters gone.
  dialog->setTextFormat(Qt::PlainText);

  const TMsgDlgBtn defaultButton = DefaultButton(Buttons);
  const TMsgDlgBtn escapeButton = EscapeButton(Buttons);
  for (TMsgDlgBtn b : Buttons) {
    // One role for all keeps the buttons in the order given, whatever
    // order the desktop's guidelines give the roles.
    QPushButton* button = dialog->addButton(ToQString(ButtonCaption(b)), QMessageBox::ActionRole);
    button->setProperty(kModalResultProperty, ModalResultOf(b));
    if (b == defaultButton) dialog->setDefaultButton(button);
    // One button may be both default and escape, as when it is the only one, so the two tests are
    // independent.
    if (b == escapeButton) dialog->setEscapeButton(button);
  }
  return dialog;
}

TModalResult ModalResultOf(const QAbstractButton* button) {
  if (button == nullptr) return mrNone;
  const QVariant value = button->property(kModalResultProperty);
  return value.isValid() ? value.toInt() : mrNone;
}

TModalResult ExecMessageDialog(const TMessageDialogRequest& Request) {
  std::unique_ptr<QMessageBox> dialog = CreateMessageDialog(Request.Msg, Request.DlgType, Request.Buttons);
  dialog->exec();
  const TModalResult result = ModalResultOf(dialog->clickedButton());
  // No clicked button, or one without the property, gives mrNone; it becomes mrCancel so that the
  // caller gets a definite answer.
  return result == mrNone ? mrCancel : result;
}
