// The check box widget of TCheckBox. Qt's check box puts its caption right
// of the box; with LeftText set, this one starts its caption at its left
// edge and puts the box at its right edge, and a click anywhere on it
// toggles it.
#pragma once

#include <QCheckBox>

class TLeftTextCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  bool LeftText = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};
