/*
 * The shortcut is parented to the window, so Qt deletes it with the window; help is captured by
 * reference and must outlive the window.
 */
#include "shell/ui/ContextHelp.h"

#include "shell/ShellHelp.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace talvix {

void RouteContextHelp(QWidget& window, HelpCommands& help, int HelpContext)
{
    auto* f1 = new QShortcut(QKeySequence::HelpContents, &window);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, &window, [&help, HelpContext] { HelpHandler(help, HelpContext); });
}

} // namespace talvix
