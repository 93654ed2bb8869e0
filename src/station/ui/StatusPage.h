#pragma once
// The notebook page "StatusPage": the terminal's information panels with their labels, and at
// the bottom StatusPanel with the message line B_Message (red, centred, two lines) and the
// small grey version panel B_LowerVersion. The labels' design texts are never translated.

#include <QWidget>

class QLabel;

namespace talvix {

class Panel;

class StatusPage final : public QWidget {
public:
    explicit StatusPage(QWidget* parent);

    Panel* B_Art;
    Panel* B_AP;
    Panel* B_OS;
    Panel* B_DS;
    Panel* B_BP;
    Panel* B_Com;
    Panel* B_Datei;
    Panel* B_SNr;
    Panel* B_Rec;
    QLabel* Label3; // "DS :", shown and hidden with B_DS
    QWidget* StatusPanel;
    QLabel* B_Message;
    QLabel* B_LowerVersion;
};

} // namespace talvix
