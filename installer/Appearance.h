// The look of the installer: its font (Tahoma, 8 points at 96 dpi), the
// widget style, and the set-up of the application object that the program
// and the tests share.
#pragma once

#include <QFont>

class QLabel;

// Tahoma at 8 points (11 pixels at 96 dpi). Where fontconfig does not know
// Tahoma, the Tahoma-compatible font of Wine is loaded from its folder;
// without it, a sans-serif font of close metrics.
QFont InstallerFont();
// True when InstallerFont is Tahoma itself.
bool HasTahoma();

// Gives a label the width of its text, as an auto-sized label has, never
// narrower than it was laid out.
void AutoSizeLabel(QLabel* label);

// Prepares the application object (which must exist): name, style, font, the Qt translator of
// the standard dialog texts, and the hooks of the platform layer (error
// display, message pump, wait cursor). Call once, after LocalizeDialogTexts.
void InitializeApplication();
