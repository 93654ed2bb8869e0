#pragma once
// The window a station is shown in, as the station's handle reaches it: its place among the
// station windows of the main window. --headless has none; the GUI's MDI sub-window is one.
// Positions are those of the window's outer frame in the main window's client area.

#include "shell/StationHandle.h"

namespace talvix {

class StationFrame {
public:
    virtual ~StationFrame() = default;
    virtual WindowBounds Bounds() const = 0;
    // Moves the window without resizing it.
    virtual void MoveTo(int left, int top) = 0;
};

} // namespace talvix
