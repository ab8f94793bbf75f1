// What the Qt back end of the controls offers to the program's other Qt
// code and to tests: the widget behind a control, and the Qt font of a
// TFont.
#pragma once

#include <QFont>
#include <QWidget>

#include "controls/Controls.h"

// The widget that draws the control; null once it is gone.
QWidget* WidgetOf(const TControl& Control);

// The font for a TFont: its typeface at its size in pixels at 96 dpi, as
// Windows rounds it (8 points are 11 pixels). A typeface that fontconfig
// does not know is looked for among Wine's fonts, which stand in for the
// Windows ones (Tahoma); without it, a narrow sans-serif face of close
// metrics is taken, else the system's font.
QFont QtFont(const TFont& Font);
