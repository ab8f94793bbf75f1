// The controls drawn with Qt Widgets: each control owns one widget of the
// matching kind, and its properties are read from and written to it.
#include "controls/Controls.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "controls/qt/ControlImpl.h"
#include "controls/qt/LeftTextCheckBox.h"
#include "controls/qt/QtText.h"

namespace {

// The widget of a control whose kind the caller knows.
template <typename Widget>
Widget* As(const TControl& control) {
  // The cast is unchecked, so the kind asked for must be the one the control's constructor made.
  // The result is null once the widget has gone with its parent's.
  return static_cast<Widget*>(control.Impl().Widget.data());
}

Qt::Alignment HorizontalAlignment(TAlignment value) {
  switch (value) {
    case taLeftJustify: return Qt::AlignLeft;
    case taRightJustify: return Qt::AlignRight;
    case taCenter: break;
  }
  // Reached by taCenter, and by a value that is none of the three.
  return Qt::AlignHCenter;
}

// Gives a label the width of its text, never narrower than it was laid
// out. Other controls keep their size.
void ApplyAutoSize(TControlImpl& impl) {
  // Only TLabel turns AutoSize on; a TPanel is drawn by a QLabel too, but keeps the size it was
  // given.
  if (!impl.AutoSize) return;
  auto* label = qobject_cast<QLabel*>(impl.Widget.data());
  if (label == nullptr) return;
  const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
  // The floor is the laid-out width, not the current one, so a label can shrink again: laid out at
  // 50, a text of 80 makes it 80 and a later text of 30 brings it back to 50.
  label->resize(std::max(impl.LaidOutWidth, textWidth), label->height());
}

}  // namespace

// The base enters the control in its owner's list before FImpl is set, so an owner's opInsert
// Notification must not use the new control's widget.
TControl::TControl(TComponent* AOwner, std::unique_ptr<TControlImpl> AImpl)
    : TComponent(AOwner), FImpl(std::move(AImpl)) {}

// FImpl goes before the TComponent base frees the owned components. A form's widget thus takes its
// child widgets along first, and the controls freed afterwards find their pointers null.
TControl::~TControl() = default;

void TControl::SetParent(TWinControl* AParent) {
  FParent = AParent;
  QWidget* widget = FImpl->Widget;
  // Sets only where the control is drawn; its owner still frees it. With a null parent the widget
  // stays hidden, and FImpl->Visible keeps the wish for the next parent.
  widget->setParent(AParent != nullptr ? AParent->Impl().Widget.data() : nullptr);
  // Reparenting hides a widget; a visible control shows with its parent.
  if (AParent != nullptr) widget->setVisible(FImpl->Visible);
  // The parent's font is the control's now.
  ApplyAutoSize(*FImpl);
}

int TControl::Left() const { return FImpl->Widget->x(); }
int TControl::Top() const { return FImpl->Widget->y(); }

int TControl::Width() const {
  const QWidget* widget = FImpl->Widget;
  return FImpl->IsForm ? widget->frameGeometry().width() : widget->width();
}

int TControl::Height() const {
  const QWidget* widget = FImpl->Widget;
  return FImpl->IsForm ? widget->frameGeometry().height() : widget->height();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FImpl->Widget->setGeometry(ALeft, ATop, AWidth, AHeight);
  // Stored before ApplyAutoSize, which takes it as the least width: a label given 60 with a text
  // of 90 ends up 90 wide.
  FImpl->LaidOutWidth = AWidth;
  ApplyAutoSize(*FImpl);
}

void TControl::SetTop(int ATop) { FImpl->Widget->move(FImpl->Widget->x(), ATop); }

void TControl::SetHeight(int AHeight) {
  QWidget* widget = FImpl->Widget;
  // A form's height includes its frame, which is known only where a window
  // manager has framed the window already.
  const int frame = FImpl->IsForm ? widget->frameGeometry().height() - widget->geometry().height() : 0;
  // With a window 430 high around a client area of 400, the frame is 30; asking for 500 gives a
  // client area of 470.
  const int height = AHeight - frame;
  // Equal limits mean a fixed size, as bsSingle sets it. A plain resize would be held to the old
  // limits, so both must move with the height.
  if (widget->minimumSize() == widget->maximumSize()) {
    widget->setFixedSize(widget->width(), height);
  } else {
    widget->resize(widget->width(), height);
  }
}

// A form can be hidden by closing, which does not pass through SetVisible, so its widget is asked.
// A child's widget would answer false while its parent is hidden, so the stored flag is used.
bool TControl::Visible() const { return FImpl->IsForm ? FImpl->Widget->isVisible() : FImpl->Visible; }

void TControl::SetVisible(bool Value) {
  FImpl->Visible = Value;
  // A child without a parent only has its flag recorded, and SetParent applies it later. Showing a
  // hidden form runs its OnShow before this returns.
  if (FImpl->IsForm || FParent != nullptr) FImpl->Widget->setVisible(Value);
}

// Also false while a parent is disabled, whatever SetEnabled was last given here.
bool TControl::Enabled() const { return FImpl->Widget->isEnabled(); }
void TControl::SetEnabled(bool Value) { FImpl->Widget->setEnabled(Value); }

void TWinControl::SetFocus() { Impl().Widget->setFocus(); }

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, std::make_unique<TControlImpl>(new QLabel)) {
  Impl().AutoSize = true;
}
UnicodeString TLabel::Caption() const { return FromQString(As<QLabel>(*this)->text()); }
void TLabel::SetCaption(const UnicodeString& Value) {
  As<QLabel>(*this)->setText(ToQString(Value));
  // Measured after the new text is in the widget, since the width is taken from there.
  ApplyAutoSize(Impl());
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TControlImpl>(new QGroupBox)) {}
UnicodeString TGroupBox::Caption() const { return FromQString(As<QGroupBox>(*this)->title()); }
void TGroupBox::SetCaption(const UnicodeString& Value) { As<QGroupBox>(*this)->setTitle(ToQString(Value)); }

TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<TControlImpl>(new TLeftTextCheckBox)) {}
UnicodeString TCheckBox::Caption() const { return FromQString(As<QCheckBox>(*this)->text()); }
void TCheckBox::SetCaption(const UnicodeString& Value) { As<QCheckBox>(*this)->setText(ToQString(Value)); }
bool TCheckBox::Checked() const { return As<QCheckBox>(*this)->isChecked(); }
void TCheckBox::SetChecked(bool Value) { As<QCheckBox>(*this)->setChecked(Value); }
void TCheckBox::SetAlignment(TAlignment Value) {
  auto* box = As<TLeftTextCheckBox>(*this);
  // taCenter counts as taRightJustify here. LeftText is a plain field, so the repaint has to be
  // asked for.
  box->LeftText = Value == taLeftJustify;
  box->update();
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TControlImpl>(new QComboBox)) {
  auto* combo = As<QComboBox>(*this);
  combo->setEditable(true);
  // Otherwise Qt would add a typed text to the items when Enter is pressed.
  combo->setInsertPolicy(QComboBox::NoInsert);
}
// The first item added to an empty list becomes the chosen one, so ItemIndex goes from -1 to 0.
void TComboBox::AddItem(const UnicodeString& Item) { As<QComboBox>(*this)->addItem(ToQString(Item)); }
int TComboBox::ItemCount() const { return As<QComboBox>(*this)->count(); }
UnicodeString TComboBox::Item(int Index) const { return FromQString(As<QComboBox>(*this)->itemText(Index)); }
int TComboBox::ItemIndex() const { return As<QComboBox>(*this)->currentIndex(); }
void TComboBox::SetItemIndex(int Index) { As<QComboBox>(*this)->setCurrentIndex(Index); }
UnicodeString TComboBox::Text() const { return FromQString(As<QComboBox>(*this)->currentText()); }
// Changes the edit field only: ItemIndex keeps its value even when the text no longer matches that
// item.
void TComboBox::SetText(const UnicodeString& Value) { As<QComboBox>(*this)->setEditText(ToQString(Value)); }

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TControlImpl>(new QPushButton)) {
  QPushButton* button = As<QPushButton>(*this);
  QObject::connect(button, &QPushButton::clicked, button, [this] {
    // OnClick is looked up at each click, so it may be set or replaced after construction. The
    // connection ends with the widget.
    if (OnClick) OnClick(this);
  });
}
UnicodeString TButton::Caption() const { return FromQString(As<QPushButton>(*this)->text()); }
void TButton::SetCaption(const UnicodeString& Value) { As<QPushButton>(*this)->setText(ToQString(Value)); }

TProgressBar::TProgressBar(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<TControlImpl>(new QProgressBar)) {
  auto* bar = As<QProgressBar>(*this);
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  // A new QProgressBar stands one below its minimum; this makes Position start at 0 instead of -1.
  bar->setValue(0);
}
int TProgressBar::Max() const { return As<QProgressBar>(*this)->maximum(); }
// A position above the new maximum is reset to one below the minimum: at 80, SetRange(0, 50)
// leaves -1.
void TProgressBar::SetRange(int AMin, int AMax) { As<QProgressBar>(*this)->setRange(AMin, AMax); }
int TProgressBar::Position() const { return As<QProgressBar>(*this)->value(); }
// Qt ignores a value outside the range, so set the range first: 120 in 0 to 100 leaves the bar
// where it was.
void TProgressBar::SetPosition(int Value) { As<QProgressBar>(*this)->setValue(Value); }

// A panel is a label with a frame: raised and centred until told otherwise.
TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<TControlImpl>(new QLabel)) {
  auto* panel = As<QLabel>(*this);
  panel->setContentsMargins(4, 0, 4, 0);
  SetAlignment(taCenter);
  SetBevelOuter(bvRaised);
}
UnicodeString TPanel::Caption() const { return FromQString(As<QLabel>(*this)->text()); }
void TPanel::SetCaption(const UnicodeString& Value) { As<QLabel>(*this)->setText(ToQString(Value)); }
void TPanel::SetAlignment(TAlignment Value) {
  // setAlignment replaces both directions at once, so the vertical centring has to be given again
  // each time.
  As<QLabel>(*this)->setAlignment(HorizontalAlignment(Value) | Qt::AlignVCenter);
}
void TPanel::SetBevelOuter(TBevelCut Value) {
  auto* panel = As<QLabel>(*this);
  // Each style sets shape and shadow together, so nothing of the previous bevel remains.
  switch (Value) {
    case bvNone: panel->setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: panel->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: panel->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
  }
}
