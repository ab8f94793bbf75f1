// The window controls that a form is written against, named as the
// framework of the suite's home system names them: the form, label, group
// box, check box, editable combo box, button, progress bar and panel. Only
// what the installer's form uses is here: places and sizes, captions, the
// checked state, items and edit text, enabled and visible, the form's font,
// and the click, show, close and posted-message events.
//
// The controls hold no toolkit type: a back end draws them (controls/qt/,
// with Qt Widgets). Positions and sizes are pixels at 96 dpi; a child's
// place is relative to its parent's client area.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "component/Component.h"
#include "text/UnicodeText.h"

// The back end's part of a control: its widget.
struct TControlImpl;
class TWinControl;

// A control: a component with a place in its parent. It is freed by its
// owner, like any component.
class TControl : public TComponent {
 public:
  ~TControl() override;

  // The control shows inside its parent; a control without one shows
  // nowhere (a form is the exception: it is a window of its own).
  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* AParent);

  int Left() const;
  int Top() const;
  // For a form, Width and Height are those of the whole window, its frame
  // included where a window manager has framed it.
  int Width() const;
  int Height() const;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void SetTop(int ATop);
  void SetHeight(int AHeight);

  // The control's own visibility: a visible control shows once its parent
  // shows. Controls start visible; a form starts hidden.
  bool Visible() const;
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  bool Enabled() const;
  void SetEnabled(bool Value);

  // A number for the control's owner to keep with it (the form's auto-run
  // flags, for example).
  int Tag = 0;

  // The back end's part, for the back end itself.
  TControlImpl& Impl() const { return *FImpl; }

 protected:
  TControl(TComponent* AOwner, std::unique_ptr<TControlImpl> AImpl);

 private:
  std::unique_ptr<TControlImpl> FImpl;
  TWinControl* FParent = nullptr;
};

// A control that can hold others and take the input focus.
class TWinControl : public TControl {
 public:
  void SetFocus();

 protected:
  using TControl::TControl;
};

// The typeface and size of a form's text; its controls share it.
struct TFont {
  UnicodeString Name;
  int Size = 8;  // in points
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised };

// A caption that does not take the focus. It sizes itself, as the
// framework's labels do by default: as wide as its text, and never narrower
// than it was laid out.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);
  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& Value);
};

// A frame with a caption around other controls.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& Value);
};

// A check box. With the alignment taLeftJustify its caption starts at its
// left edge and the box sits at its right edge (the default, taRightJustify,
// puts the caption right of the box); a click anywhere on it toggles it.
class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& Value);
  bool Checked() const;
  void SetChecked(bool Value);
  void SetAlignment(TAlignment Value);
};

// A combo box whose text can be typed as well as chosen from its items
// (the framework's style csDropDown). Typing adds no item.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  void AddItem(const UnicodeString& Item);
  int ItemCount() const;
  UnicodeString Item(int Index) const;
  // -1 when no item is chosen.
  int ItemIndex() const;
  void SetItemIndex(int Index);
  // The text in the edit field, chosen or typed.
  UnicodeString Text() const;
  void SetText(const UnicodeString& Value);
};

// A push button; OnClick runs when the user presses it.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& Value);
  TNotifyEvent OnClick;
};

// A smooth bar without text, from Min to Max.
class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* AOwner);
  int Max() const;
  void SetRange(int AMin, int AMax);
  int Position() const;
  void SetPosition(int Value);
};

// A panel with a one-line caption, vertically centred, inset 4 pixels from
// its left and right edges.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& Value);
  void SetAlignment(TAlignment Value);
  void SetBevelOuter(TBevelCut Value);
};

enum TFormBorderStyle { bsSizeable, bsSingle };
// The buttons of the window's title bar.
enum TBorderIcon : uint32_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum TPosition { poDesigned, poScreenCenter };

// The first of a program's own window messages, for TForm::PostMessageW. A
// macro of the system's headers on Windows, defined here only where they
// have not.
#ifndef WM_USER
inline constexpr uint32_t WM_USER = 0x0400;
#endif

// A window of its own. Its class name is the window class by which other
// programs find it (FindWindowW). It starts hidden; Show draws it, and each
// showing (not a restore from the task bar) calls OnShow. A posted message
// arrives through the message loop, after what is already waiting, at
// Dispatch.
class TForm : public TWinControl {
 public:
  TForm(TComponent* AOwner, const UnicodeString& ClassName);
  ~TForm() override;
  const UnicodeString& ClassName() const { return FClassName; }

  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& Value);
  void SetFont(const TFont& Value);
  // The size of the area inside the frame.
  void SetClientSize(int AWidth, int AHeight);
  // bsSingle: a fixed size that the user cannot change.
  void SetBorderStyle(TFormBorderStyle Value);
  // A combination of TBorderIcon (with biSystemMenu the window has a close
  // button).
  void SetBorderIcons(uint32_t Value);
  // poScreenCenter: centred on its screen whenever it is shown.
  void SetPosition(TPosition Value);

  // Asks the window to close: OnCloseQuery may refuse; else it hides, and
  // the last window closed ends the message loop.
  void Close();
  void PostMessageW(uint32_t Msg);

  TNotifyEvent OnShow;
  std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;

 protected:
  // A message posted with PostMessageW; nothing by default.
  virtual void Dispatch(uint32_t Msg) {}

 private:
  friend struct TFormEvents;
  UnicodeString FClassName;
};

// The application object: the window system's connection and its message
// loop. Made once, before any control, from the program's arguments (the
// window system takes its own options out of them).
class TApplication {
 public:
  // OffscreenWithoutDisplay: where no display can be reached and no window
  // system is chosen, the windows are drawn offscreen instead of failing.
  TApplication(int& argc, char** argv, bool OffscreenWithoutDisplay = false);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Shows the main form and handles messages until the last window closes;
  // answers the loop's exit status. Where nobody can see the windows (they
  // are drawn offscreen), the form is not drawn at all.
  int Run(TForm& MainForm);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
