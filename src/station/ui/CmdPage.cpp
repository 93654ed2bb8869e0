/*
 * Builds the utilities page on a grid and filters SNrEdit's events. Typed keys become the char
 * codes OnSNrEditKeyPress expects, and that handler may drop them. A left click selects the
 * number. The widgets are public members, and the page itself connects none of the buttons.
 */
#include "station/ui/CmdPage.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "station/ui/Panel.h"

namespace talvix {
namespace {

template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// The character a key types, as OnKeyPress hears it; nothing for a key that types none.
std::optional<char> typedCharacter(const QKeyEvent& key)
{
    // Backspace and Enter are mapped before the modifier check, so Ctrl+Enter still gives '\r'.
    switch (key.key()) {
    case Qt::Key_Backspace:
        return '\b';
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '\r';
    default:
        break;
    }
    // Shortcut combinations type nothing and go to the edit unasked.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return std::nullopt;
    const QString text = key.text();
    if (text.isEmpty() || !text.front().isPrint())
        return std::nullopt;
    // Beyond ASCII nothing is a digit; any such character stands for all of them.
    const char16_t c = text.front().unicode();
    // For example, '5' gives '5', while 'ä' (U+00E4) gives '?', which is not a digit.
    return c < 0x80 ? static_cast<char>(c) : '?';
}

} // namespace

CmdPage::CmdPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("CmdPage");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);

    Label5 = named(new QLabel("Serien Nr.", this), "Label5");
    SNrEdit = named(new QLineEdit(this), "SNrEdit");
    // Six characters at most, whatever OnSNrEditKeyPress lets through.
    SNrEdit->setMaxLength(6);
    SNrEdit->setAccessibleName("Serien Nr.");
    // Routes the edit's key presses and clicks through eventFilter below.
    SNrEdit->installEventFilter(this);
    SetSNrBtn = named(new QPushButton("Serien-Nr. programmieren", this), "SetSNrBtn");
    grid->addWidget(Label5, 0, 0);
    grid->addWidget(SNrEdit, 0, 1);
    grid->addWidget(SetSNrBtn, 0, 2);

    Label9 = named(new QLabel(QString::fromUtf8("Geräte-Zeit:"), this), "Label9");
    B_DevDate = new Panel("B_DevDate", this);
    B_DevTime = new Panel("B_DevTime", this);
    Label7 = named(new QLabel("PC-Zeit:", this), "Label7");
    B_SysDate = new Panel("B_SysDate", this);
    B_SysTime = new Panel("B_SysTime", this);
    grid->addWidget(Label9, 1, 0);
    grid->addWidget(B_DevDate, 1, 1);
    grid->addWidget(B_DevTime, 1, 2);
    grid->addWidget(Label7, 2, 0);
    grid->addWidget(B_SysDate, 2, 1);
    grid->addWidget(B_SysTime, 2, 2);

    SetUhrBtn = named(new QPushButton("Datum / Uhrzeit setzen", this), "SetUhrBtn");
    MemClrBtn = named(new QPushButton(QString::fromUtf8("Datenspeicher löschen"), this), "MemClrBtn");
    ClrSperreBtn = named(new QPushButton(QString::fromUtf8("Übertragungs - Sperre löschen"), this), "ClrSperreBtn");
    CmdOKBtn = named(new QPushButton("OK", this), "CmdOKBtn");
    grid->addWidget(SetUhrBtn, 3, 0, 1, 2);
    grid->addWidget(MemClrBtn, 3, 2);
    grid->addWidget(ClrSperreBtn, 4, 0, 1, 2);
    grid->addWidget(CmdOKBtn, 4, 2);
    // The stretch in column 2 and in the empty row 5 keeps the controls packed at the top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
}

bool CmdPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SNrEdit && event->type() == QEvent::KeyPress && OnSNrEditKeyPress) {
        const std::optional<char> typed = typedCharacter(*static_cast<QKeyEvent*>(event));
        // True eats the key, which happens only when a character was typed and the handler refuses
        // it. With no handler set, keys reach the edit as usual.
        return typed && !OnSNrEditKeyPress(*typed);
    }
    if (watched == SNrEdit && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        SNrEditClick();
    return QWidget::eventFilter(watched, event);
}

void CmdPage::SNrEditClick()
{
    SNrEdit->selectAll();
}

} // namespace talvix
