#pragma once
// F1 on a window goes to the one help handler, with the window's help context.

#include "shell/HelpCommands.h"

class QWidget;

namespace talvix {

void RouteContextHelp(QWidget& window, HelpCommands& help, int HelpContext);

} // namespace talvix
