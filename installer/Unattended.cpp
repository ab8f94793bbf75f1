#include "Unattended.h"

#include <QAbstractButton>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "shell/CommandLine.h"

namespace {

bool gUnattended = false;

bool HasButton(const QMessageBox& dialog, TModalResult result) {
  for (const QAbstractButton* button : dialog.buttons()) {
    if (ModalResultOf(button) == result) return true;
  }
  return false;
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string CaptionOf(const QMessageBox& dialog, TModalResult result) {
  for (const QAbstractButton* button : dialog.buttons()) {
    if (ModalResultOf(button) == result) return button->text().remove(QLatin1Char('&')).toStdString();
  }
  return std::string();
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

void ChooseHeadlessPlatform() {
  if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

TModalResult UnattendedAnswer(const QMessageBox& dialog) {
  if (HasButton(dialog, mrYes) && HasButton(dialog, mrNo)) {
    const int attempt = RetryAttemptOf(dialog);
    return attempt > 0 && attempt <= UnattendedRetries ? mrYes : mrNo;
  }
  const TModalResult byDefault = ModalResultOf(dialog.defaultButton());
  return byDefault != mrNone ? byDefault : mrOk;
}

void BeginUnattendedMode() {
  gUnattended = true;
  SetMessageDialogHandler([](QMessageBox& dialog) {
    const TModalResult answer = UnattendedAnswer(dialog);
    WriteToStandardError(dialog.windowTitle().toStdString() + ": " + dialog.text().toStdString() + " [" +
                         CaptionOf(dialog, answer) + "]\n");
    return answer;
  });
}

bool IsUnattended() { return gUnattended; }

void EndUnattendedMode() {
  gUnattended = false;
  SetMessageDialogHandler(nullptr);
}

void ReportUnattended(const UnicodeString& text) {
  if (gUnattended) WriteToStandardError(StringToUtf8(text) + "\n");
}
