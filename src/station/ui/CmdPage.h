#pragma once
// The notebook page "CmdPage" (the terminal's utilities): the serial number edit SNrEdit (six
// digits) with SetSNrBtn, the terminal's and the PC's date and time, the buttons that set the
// clock, clear the memory and reset the transfer lock, and CmdOKBtn back to the status page.
//
// SNrEdit offers every character typed to OnSNrEditKeyPress first, as an edit's OnKeyPress sees
// them: Backspace (8), Enter (13) and printable characters; keys that only move or edit
// (arrows, Delete, shortcuts) go to the edit unasked. A click selects the whole number
// (SNrEditClick), so a new one is typed over it.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

class Panel;

class CmdPage final : public QWidget {
public:
    explicit CmdPage(QWidget* parent);

    // False drops the key.
    std::function<bool(char Key)> OnSNrEditKeyPress;

    QLabel* Label5;
    QLineEdit* SNrEdit;
    QPushButton* SetSNrBtn;
    QLabel* Label9;
    Panel* B_DevDate;
    Panel* B_DevTime;
    QLabel* Label7;
    Panel* B_SysDate;
    Panel* B_SysTime;
    QPushButton* SetUhrBtn;
    QPushButton* MemClrBtn;
    QPushButton* ClrSperreBtn;
    QPushButton* CmdOKBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SNrEditClick();
};

} // namespace talvix
