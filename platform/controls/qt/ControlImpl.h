// The Qt side of a control: its widget, and what the back end keeps beside
// it. Private to the Qt back end of the controls.
#pragma once

#include <QPointer>
#include <QWidget>

#include "controls/Controls.h"

struct TControlImpl {
  explicit TControlImpl(QWidget* widget, bool isForm = false) : Widget(widget), IsForm(isForm) {}
  // The widget goes with its control. A child's widget may have gone
  // already, with its parent's: the pointer is then null.
  ~TControlImpl() { delete Widget.data(); }
  TControlImpl(const TControlImpl&) = delete;
  TControlImpl& operator=(const TControlImpl&) = delete;

  QPointer<QWidget> Widget;
  const bool IsForm;
  // The control's own visibility; a child without a parent is not shown,
  // or it would become a window of its own.
  bool Visible = true;
  // Labels: sized to their text, never narrower than LaidOutWidth.
  bool AutoSize = false;
  int LaidOutWidth = 0;
};
