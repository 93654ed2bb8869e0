#pragma once
// The notebook page "CmdPage" (the terminal's utilities): the serial number edit SNrEdit (six
// digits) with SetSNrBtn, the terminal's and the PC's date and time, the buttons that set the
// clock, clear the memory and reset the transfer lock, and CmdOKBtn back to the status page.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

class Panel;

class CmdPage final : public QWidget {
public:
    explicit CmdPage(QWidget* parent);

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
};

} // namespace talvix
