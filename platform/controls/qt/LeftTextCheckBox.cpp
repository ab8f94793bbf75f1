/*
 * Paints the mirrored layout through the current style by narrowing one style option to each part
 * in turn, and matches the hit test to it; with LeftText off, both go to QCheckBox.
 */
#include "controls/qt/LeftTextCheckBox.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

void TLeftTextCheckBox::paintEvent(QPaintEvent* event) {
  if (!LeftText) {
    QCheckBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect whole = option.rect;

  const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
  const int boxHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
  const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);

  // QRect::right() is the last pixel inside, hence the + 1: in a width of 100 from 0, a 13-pixel
  // box starts at 87 and ends at 99.
  option.rect = QRect(whole.right() - boxWidth + 1, whole.top() + (whole.height() - boxHeight) / 2, boxWidth,
                      boxHeight);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);

  option.rect = QRect(whole.left(), whole.top(), whole.width() - boxWidth - spacing, whole.height());
  painter.drawControl(QStyle::CE_CheckBoxLabel, option);

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    // The frame hugs the caption, one pixel wider on either side, but never leaves the widget.
    focus.rect =
        fontMetrics()
            .boundingRect(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text())
            .adjusted(-1, 0, 1, 0)
            .intersected(whole);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

bool TLeftTextCheckBox::hitButton(const QPoint& pos) const {
  return LeftText ? rect().contains(pos) : QCheckBox::hitButton(pos);
}
