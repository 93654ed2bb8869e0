#pragma once
// "Com Port Options" on Qt Widgets: the window of Tfm_dlgPort. It renders the state after every
// change (list, selection, baud item, fields, which controls are usable, the hourglass cursor
// while a search runs) and forwards the user's actions; the search itself is the state's.
// Translated from its control names at each showing; Alt+click on the dialog or a group and
// Alt+right-click on a button open the text editor.

#include <QDialog>
#include <functional>
#include <string>

#include "port/Tfm_dlgPort.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

class RadioGroup;

class ComPortOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    ComPortOptionsDialog(
        PortDialogServices services, std::function<std::string()> languageFile, QWidget* parent = nullptr);
    ~ComPortOptionsDialog() override;

    Tfm_dlgPort& state() { return state_; }
    // Fills and shows the dialog modally; true when it closed with OK.
    bool Execute();

    QGroupBox* lb_COCom;
    QComboBox* CbComPort;
    QGroupBox* lb_WinsockOption;
    QLabel* lb_IPAddr;
    QLineEdit* edIPAddr;
    QLabel* lb_IPPort;
    QLineEdit* edPort;
    RadioGroup* lb_CODevice;
    QPushButton* lb_COSearch;
    QPushButton* lb_COOK;
    QPushButton* lb_COCancel;

    // Shows the state (called by the state after each change).
    void render();

public slots:
    void reject() override;

private:
    void showBusyCursor(bool busy);

    Tfm_dlgPort state_;
    std::function<std::string()> languageFile_;
    bool cursorShown_ = false;
    bool rendering_ = false;
};

} // namespace talvix
