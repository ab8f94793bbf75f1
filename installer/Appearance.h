// The look of the installer and the set-up of its window system: its font
// (Tahoma, 8 points), the widget style, the texts of the toolkit's own
// buttons, and the handlers of the platform's hooks (error display, message
// pump, wait cursor, message dialogs). The program and the tests share it;
// the window system's back end implements it (qt/Appearance.cpp).
#pragma once

#include "controls/Controls.h"

// Tahoma at 8 points, the font of the window and its dialogs.
TFont InstallerFont();
// True when the window system draws InstallerFont with Tahoma itself, not
// with a face of close metrics.
bool HasTahoma();

// Prepares the application object (which must exist): name, style, font,
// the translation of the toolkit's standard button texts, and the hooks of
// the platform layer. Call once, after LocalizeDialogTexts.
void InitializeApplication();
