#pragma once
// Sizes of the station window are given at 96 dpi, as it was designed; on a screen of another
// resolution they grow or shrink with it, like its fonts do.

#include <QWidget>

namespace talvix {

inline int Scaled(const QWidget* widget, int pixelsAt96Dpi)
{
    return pixelsAt96Dpi * widget->logicalDpiY() / 96;
}

} // namespace talvix
