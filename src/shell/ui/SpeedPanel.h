#pragma once
// The speed bar along the top of the main window: ReceiveBtn, StatusDlgBtn, DataDlgBtn and
// CmdDlgBtn with icons only (their hints name them), all disabled until the active station's
// function group enables them, and the hidden HelpBtn and ExitBtn. The buttons are found by
// their names, as the function group table names them.

#include <QFrame>

class QToolButton;

namespace talvix {

class SpeedPanel final : public QFrame {
    Q_OBJECT
public:
    explicit SpeedPanel(QWidget* parent);

    // nullptr for a name that is not a button of the bar.
    QToolButton* button(const QString& name) const;
    // Disables every button (no station is active).
    void disableAll();

signals:
    void clicked(const QString& name);
};

} // namespace talvix
