#pragma once
// The notebook page "DirectoriesPage": the data folder EditDataPath, the data file name
// pattern EditDataFileName and the update folder EditUpdatePath, each typed text going into the
// engine's settings at once; the "..." buttons (SelectDirBtn1, SelectDirBtn2) choose a folder;
// DirectoriesOkBtn asks the engine to check and accept the page (DirectoriesOkBtnClick). load()
// shows the settings as they are, each time the page is opened.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

class TMDIChild;

class DirectoriesPage final : public QWidget {
public:
    DirectoriesPage(TMDIChild& child, QWidget* parent);
    void load();

    QLabel* lbDataPath;
    QLineEdit* EditDataPath;
    QPushButton* SelectDirBtn1;
    QLabel* lbDataFileName;
    QLineEdit* EditDataFileName;
    QLabel* lbUpdatePath;
    QLineEdit* EditUpdatePath;
    QPushButton* SelectDirBtn2;
    QPushButton* DirectoriesOkBtn;

private:
    QLineEdit* edit(const char* name, QLabel* label, std::string& setting);
    void SelectDirBtn1Click(QLineEdit* target, std::string& setting);

    TMDIChild& child_;
};

} // namespace talvix
