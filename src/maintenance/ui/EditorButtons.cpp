/*
 * Builds the shared row of editor buttons and closes an editor dialog according to its model's OK
 * answer. editorButtons makes one named push button per callback and connects its click to that
 * callback. closeAsAnswered maps the model's EditorClose value onto accept or reject.
 */
#include "maintenance/ui/EditorButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace talvix {

QWidget* editorButtons(QWidget* parent, std::function<void()> ok, std::function<void()> cancel,
    std::function<void()> load, std::function<void()> save, std::function<void()> help)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Auto-default is turned off, so Enter in an edit does not click a button of this row. The row
    // is the connection's context, so a callback is dropped together with the row.
    const auto button = [&](const char* name, const QString& caption, std::function<void()> action) {
        auto* b = new QPushButton(caption, row);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, row, std::move(action));
        layout->addWidget(b);
        return b;
    };
    button("bn_CfgLoad", QStringLiteral("&Laden"), std::move(load));
    button("bn_CfgSave", QStringLiteral("&Speichern"), std::move(save));
    // The stretch keeps Load and Save on the left and pushes OK, Cancel and Help to the right
    // edge.
    layout->addStretch();
    button("bn_CfgOK", QStringLiteral("OK"), std::move(ok));
    button("bn_CfgCancel", QStringLiteral("Abbrechen"), std::move(cancel));
    button("bn_CfgHelp", QStringLiteral("&Hilfe"), std::move(help));
    return row;
}

void closeAsAnswered(QDialog& window, EditorClose answer)
{
    switch (answer) {
    case EditorClose::Ok:
        window.accept();
        break;
    case EditorClose::Cancel:
        window.reject();
        break;
    // StayOpen does nothing, so the window stays up for further edits.
    case EditorClose::StayOpen:
        break;
    }
}

} // namespace talvix
