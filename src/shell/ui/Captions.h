#pragma once
// Puts the catalogue's captions and hints on the controls of a window, found by object name
// below root: a menu gets its title, a menu item, button, label or group box its text; the hint
// becomes the status tip, which the main window's status line shows while the mouse is over the
// control, and for a button or panel also its tool tip. A button that shows only an icon takes
// its hint as its accessible name. Names without a control are skipped.

#include <vector>

#include "shell/MainMenuTexts.h"

class QObject;

namespace talvix {

void ApplyCaptions(QObject& root, const std::vector<ControlCaption>& captions);

} // namespace talvix
