#pragma once
// The program's own icons, drawn here so that nothing is loaded from files: the four speed
// buttons and the program (window and tray) icon. Each is drawn at a few sizes, so it stays
// sharp on a scaled screen.

#include <QIcon>

namespace talvix {

QIcon ReceiveIcon(); // data coming down from the terminal into a tray
QIcon StatusIcon(); // a terminal with its display
QIcon DataOptionsIcon(); // a sheet with option ticks
QIcon UtilityIcon(); // a wrench
QIcon ProgramIcon(); // a handheld terminal with a barcode

} // namespace talvix
