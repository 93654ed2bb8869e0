/*
 * Builds the data options page of a TMDIChild and ties its controls to the engine's Settings. wire
 * makes each user click write the setting and call the engine's change handlers, and load copies
 * the settings back onto the controls. Only clicks are connected, so load can run at any time
 * without marking the settings changed. The two radio groups number their buttons 0 and 1, the
 * same numbers kept in ZielDateiGroup and NachReceiveGroup.
 */
#include "station/ui/DataPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "station/TMDIChild.h"

namespace talvix {
namespace {

// The page holds the most text of the window: tight margins and a slightly smaller font keep
// the captions within the fixed width.
constexpr double FontShare = 0.9;

QVBoxLayout* groupLayout(QGroupBox* group)
{
    auto* column = new QVBoxLayout(group);
    // Almost no margins around a group's buttons, to fit the fixed window width.
    column->setContentsMargins(1, 0, 0, 1);
    column->setSpacing(0);
    return column;
}

} // namespace

DataPage::DataPage(TMDIChild& child, QWidget* parent)
    : QWidget(parent)
    , child_(child)
{
    setObjectName("DataPage");
    QFont smaller = font();
    // For example, a 10 point font becomes 9 points.
    smaller.setPointSizeF(smaller.pointSizeF() * FontShare);
    setFont(smaller);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 1, 0, 2);
    grid->setSpacing(1);
    ZielDateiGroup
        = radioGroup("ZielDateiGroup", "Zieldatei :", "Sammel-Datei 'Talvix.dat'", "Generierung mit Serien-Nr.", ziel_);
    NachReceiveGroup = radioGroup(
        "NachReceiveGroup", "Nach Datenempfang :", "Übertragungs-Sperre setzen", "Datenspeicher löschen", nach_);
    FrameGroup = new QGroupBox("Speichen von  :", this);
    FrameGroup->setObjectName("FrameGroup");
    groupLayout(FrameGroup);
    STXCheck = check(FrameGroup, "STXCheck", "Kopfzeile %% STX...");
    ETXCheck = check(FrameGroup, "ETXCheck", "Fußzeile %% ETX...");
    OptionGroup = new QGroupBox("Optionen :", this);
    OptionGroup->setObjectName("OptionGroup");
    groupLayout(OptionGroup);
    AutoRecBox = check(OptionGroup, "AutoRecBox", "autom. Empfang");
    AutoProgBox = check(OptionGroup, "AutoProgBox", "autom. Prog. update");
    ConfirmUpdateBox = check(OptionGroup, "ConfirmUpdateBox", "Confirm Update");
    cbAutoSetTime = check(OptionGroup, "cbAutoSetTime", "cbAutoSetTime");
    DataOKBtn = new QPushButton("OK", this);
    DataOKBtn->setObjectName("DataOKBtn");

    grid->addWidget(ZielDateiGroup, 0, 0);
    grid->addWidget(NachReceiveGroup, 0, 1);
    grid->addWidget(FrameGroup, 1, 0);
    // OptionGroup spans rows 1 and 2, beside the OK button in row 2.
    grid->addWidget(OptionGroup, 1, 1, 2, 1);
    grid->addWidget(DataOKBtn, 2, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowStretch(2, 1);
    wire();
}

QGroupBox* DataPage::radioGroup(
    const char* name, const char* title, const char* item0, const char* item1, QButtonGroup*& buttons)
{
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    group->setObjectName(name);
    QVBoxLayout* column = groupLayout(group);
    // The QButtonGroup is handed back through buttons and belongs to the group box.
    buttons = new QButtonGroup(group);
    int index = 0;
    for (const char* text : { item0, item1 }) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), group);
        // Object names follow the group and the index, such as ZielDateiGroup0 and
        // ZielDateiGroup1.
        radio->setObjectName(QString(name) + QString::number(index));
        buttons->addButton(radio, index++);
        column->addWidget(radio);
    }
    return group;
}

QCheckBox* DataPage::check(QGroupBox* group, const char* name, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), group);
    box->setObjectName(name);
    // The group must already have the layout that groupLayout gives it.
    group->layout()->addWidget(box);
    return box;
}

void DataPage::wire()
{
    StationSettings& s = child_.Settings;
    // Entering a group or AutoRecBox marks the settings changed; a click in any group refreshes
    // the data size display.
    const auto entered = [this] {
        child_.AutoRecBoxEnter();
        child_.ZielDateiGroupClick();
    };
    // The clicked id, 0 or 1, is stored as the setting before the handlers run, so they see the
    // new choice.
    connect(ziel_, &QButtonGroup::idClicked, this, [&s, entered](int id) {
        s.ZielDateiGroup = id;
        entered();
    });
    connect(nach_, &QButtonGroup::idClicked, this, [&s, entered](int id) {
        s.NachReceiveGroup = id;
        entered();
    });
    const auto box = [this](QCheckBox* control, bool& setting, const std::function<void()>& tracked) {
        // The lambda keeps a reference to the settings field and a copy of tracked, so the
        // helper's arguments need not outlive the connection.
        connect(control, &QCheckBox::clicked, this, [&setting, tracked](bool checked) {
            setting = checked;
            tracked();
        });
    };
    box(STXCheck, s.STXCheck, entered);
    box(ETXCheck, s.ETXCheck, entered);
    box(AutoRecBox, s.AutoRecBox, entered);
    // cbAutoSetTime only marks the settings changed; it does not refresh the data size.
    box(cbAutoSetTime, s.cbAutoSetTime, [this] { child_.AutoRecBoxEnter(); });
    const auto programUpdate = [this] {
        child_.AutoProgBoxClick();
        child_.ZielDateiGroupClick();
    };
    // Both program update boxes call AutoProgBoxClick before the data size refresh.
    box(AutoProgBox, s.AutoProgBox, programUpdate);
    box(ConfirmUpdateBox, s.ConfirmUpdateBox, programUpdate);
    connect(DataOKBtn, &QPushButton::clicked, this, [this] { child_.StatusPageBtn1Click(); });
}

void DataPage::load()
{
    const StationSettings& s = child_.Settings;
    // An id other than 0 or 1 finds no button, and the group keeps its current choice.
    if (QAbstractButton* radio = ziel_->button(s.ZielDateiGroup))
        radio->setChecked(true);
    if (QAbstractButton* radio = nach_->button(s.NachReceiveGroup))
        radio->setChecked(true);
    STXCheck->setChecked(s.STXCheck);
    ETXCheck->setChecked(s.ETXCheck);
    AutoRecBox->setChecked(s.AutoRecBox);
    AutoProgBox->setChecked(s.AutoProgBox);
    ConfirmUpdateBox->setChecked(s.ConfirmUpdateBox);
    cbAutoSetTime->setChecked(s.cbAutoSetTime);
}

} // namespace talvix
