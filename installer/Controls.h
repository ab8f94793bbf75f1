// Small controls of the main window that Qt lacks: a push button with a
// Tag, and a check box that shows its caption to the left of the box.
#pragma once

#include <QCheckBox>
#include <QPushButton>

// A push button that carries an integer for its owner (the auto-run flags).
class TButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  int Tag = 0;
};

// A check box whose caption starts at its left edge and whose box sits at
// its right edge; a click anywhere on it toggles it.
class TLeftTextCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};
