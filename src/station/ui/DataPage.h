#pragma once
// The notebook page "DataPage" (transfer options). Its radio groups and check boxes are the
// station's settings: each click of the user goes into the engine's settings at once, with the
// change tracking the engine defines for it (AutoRecBoxEnter, AutoProgBoxClick,
// ZielDateiGroupClick). DataOKBtn returns to the status page, which saves. load() shows the
// settings as they are, each time the page is opened.

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace talvix {

class TMDIChild;

class DataPage final : public QWidget {
public:
    DataPage(TMDIChild& child, QWidget* parent);
    void load();

    QGroupBox* ZielDateiGroup;
    QGroupBox* NachReceiveGroup;
    QGroupBox* FrameGroup;
    QCheckBox* STXCheck;
    QCheckBox* ETXCheck;
    QGroupBox* OptionGroup;
    QCheckBox* AutoRecBox;
    QCheckBox* AutoProgBox;
    QCheckBox* ConfirmUpdateBox;
    QCheckBox* cbAutoSetTime;
    QPushButton* DataOKBtn;

private:
    QGroupBox* radioGroup(
        const char* name, const char* title, const char* item0, const char* item1, QButtonGroup*& buttons);
    QCheckBox* check(QGroupBox* group, const char* name, const char* text);
    void wire();

    TMDIChild& child_;
    QButtonGroup* ziel_;
    QButtonGroup* nach_;
};

} // namespace talvix
