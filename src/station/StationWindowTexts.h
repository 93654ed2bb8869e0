#pragma once
// The texts of a station window (SetMenuText): its menu, the hints of its information panels,
// the captions of the buttons, labels, groups and check boxes of its pages, all from the
// catalogue with the default "unnown".
//
// A radio group's items are rows of their own, named after the group with the item's index
// ("ZielDateiGroup0"), as the catalogue keys list items. The design texts are the German
// captions (or, for a control with only a hint, the hint) the window was designed with.

#include <vector>

#include "shell/MainMenuTexts.h"

namespace talvix {

// In the order the texts are looked up.
const std::vector<ControlKeys>& StationWindowControls();

} // namespace talvix
