/*
 * Builds the speed bar's tool buttons from a table, each named so that button() can find it by
 * that name. Every button starts disabled; disableAll returns them all to that state. A click
 * emits clicked with the button's name, so receivers tell the buttons apart by name alone.
 */
#include "shell/ui/SpeedPanel.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "shell/ui/Icons.h"

namespace talvix {

SpeedPanel::SpeedPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName("SpeedPanel");
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    // The size follows the font. Example: height 16 gives 16 * 3 / 2 + 6 = 30, so a 22×22 icon on
    // a fixed 34×34 button.
    const int side = fontMetrics().height() * 3 / 2 + 6;
    const struct {
        const char* name;
        QIcon icon;
        bool visible;
    } buttons[] = {
        { "ReceiveBtn", ReceiveIcon(), true },
        { "StatusDlgBtn", StatusIcon(), true },
        { "DataDlgBtn", DataOptionsIcon(), true },
        { "CmdDlgBtn", UtilityIcon(), true },
        { "HelpBtn", QIcon(), false },
        { "ExitBtn", QIcon(), false },
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(b.name);
        button->setIcon(b.icon);
        button->setIconSize(QSize(side - 8, side - 8));
        button->setFixedSize(side + 4, side + 4);
        button->setAutoRaise(true);
        // As speed buttons do, they never take the focus: a button disabled under the focus
        // would pass it on into another station's window and make that one the active station.
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
        button->setVisible(b.visible);
        // The name is copied into a QString for the lambda, since the table ends with the
        // constructor.
        connect(button, &QToolButton::clicked, this, [this, name = QString(b.name)] { emit clicked(name); });
        layout->addWidget(button);
    }
    layout->addStretch();
}

QToolButton* SpeedPanel::button(const QString& name) const
{
    // The buttons are direct children of the frame; an unknown name gives nullptr.
    return findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

void SpeedPanel::disableAll()
{
    // An empty name matches every direct QToolButton child, the hidden ones included.
    for (QToolButton* b : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setEnabled(false);
}

} // namespace talvix
