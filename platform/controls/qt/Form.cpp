// The form drawn with Qt Widgets: a top-level widget that hands its show,
// close and posted-message events to the form, and that takes the form's
// class name as its X11 window class before it is first mapped.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "controls/Controls.h"
#include "controls/qt/ControlImpl.h"
#include "controls/qt/QtControls.h"
#include "controls/qt/QtText.h"
#include "shell/WindowLookup.h"

// Calls the form's protected handlers for its widget.
struct TFormEvents {
  static void Dispatch(TForm& form, uint32_t msg) { form.Dispatch(msg); }
};

namespace {

// The event type of posted messages, registered once with Qt.
QEvent::Type MessageEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

class TMessageEvent : public QEvent {
 public:
  explicit TMessageEvent(uint32_t msg) : QEvent(MessageEventType()), Msg(msg) {}
  const uint32_t Msg;
};

class TFormWidget : public QWidget {
 public:
  explicit TFormWidget(TForm* form) : FForm(form) {}

  // The form goes before its widget; from then on nothing is handed on.
  void Detach() { FForm = nullptr; }

  TFormBorderStyle BorderStyle = bsSizeable;
  uint32_t BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = poDesigned;

  void ApplyBorder() {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (BorderStyle == bsSingle) flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (BorderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (BorderIcons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
    if (BorderIcons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    if (BorderStyle == bsSingle) {
      setFixedSize(size());
    } else {
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (event->spontaneous() || FForm == nullptr) return;  // restored from the task bar, not shown anew
    ApplyWindowClass();
    if (FForm->OnShow) FForm->OnShow(FForm);
    if (Position == poScreenCenter) {
      if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
  }

  void closeEvent(QCloseEvent* event) override {
    bool canClose = true;
    if (FForm != nullptr && FForm->OnCloseQuery) FForm->OnCloseQuery(FForm, canClose);
    if (!canClose) {
      event->ignore();
      return;
    }
    QWidget::closeEvent(event);
  }

  bool event(QEvent* event) override {
    if (event->type() == MessageEventType()) {
      if (FForm != nullptr) TFormEvents::Dispatch(*FForm, static_cast<TMessageEvent*>(event)->Msg);
      return true;
    }
    return QWidget::event(event);
  }

 private:
  // The window class is part of the window's first mapping on X11; other
  // window systems find the window by other means.
  void ApplyWindowClass() {
    if (FClassApplied || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    FClassApplied =
        platform::SetWindowClass(static_cast<platform::HWND>(winId()),
                                 QCoreApplication::applicationName().toStdString(), StringToUtf8(FForm->ClassName()));
  }

  TForm* FForm;
  bool FClassApplied = false;
};

TFormWidget& FormWidget(const TForm& form) { return *static_cast<TFormWidget*>(form.Impl().Widget.data()); }

}  // namespace

TForm::TForm(TComponent* AOwner, const UnicodeString& ClassName)
    : TWinControl(AOwner, std::make_unique<TControlImpl>(new TFormWidget(this), true)), FClassName(ClassName) {
  Impl().Visible = false;
  Impl().Widget->setObjectName(ToQString(ClassName));
}

TForm::~TForm() {
  if (Impl().Widget != nullptr) FormWidget(*this).Detach();
}

UnicodeString TForm::Caption() const { return FromQString(Impl().Widget->windowTitle()); }
void TForm::SetCaption(const UnicodeString& Value) { Impl().Widget->setWindowTitle(ToQString(Value)); }
void TForm::SetFont(const TFont& Value) { Impl().Widget->setFont(QtFont(Value)); }

void TForm::SetClientSize(int AWidth, int AHeight) {
  TFormWidget& widget = FormWidget(*this);
  if (widget.BorderStyle == bsSingle) {
    widget.setFixedSize(AWidth, AHeight);
  } else {
    widget.resize(AWidth, AHeight);
  }
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FormWidget(*this).BorderStyle = Value;
  FormWidget(*this).ApplyBorder();
}

void TForm::SetBorderIcons(uint32_t Value) {
  FormWidget(*this).BorderIcons = Value;
  FormWidget(*this).ApplyBorder();
}

void TForm::SetPosition(TPosition Value) { FormWidget(*this).Position = Value; }

void TForm::Close() { Impl().Widget->close(); }

void TForm::PostMessageW(uint32_t Msg) { QCoreApplication::postEvent(Impl().Widget, new TMessageEvent(Msg)); }
