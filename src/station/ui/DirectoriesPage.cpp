/*
 * Builds the folder options page and binds each line edit to one string of the station's settings.
 * edit() connects a field so that user typing writes its setting at once, the two browse buttons
 * share one handler that writes both field and setting, and load() refills the fields from the
 * settings without triggering those writes. The OK button hands the page over to the engine.
 */
#include "station/ui/DirectoriesPage.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/ui/QtText.h"
#include "station/TMDIChild.h"

namespace talvix {
namespace {

QLabel* caption(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* browseButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton("...", parent);
    button->setObjectName(name);
    // Fixed to the width of the three dots plus 16 pixels of padding, so the field beside it takes
    // the rest of the row.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance("...") + 16);
    return button;
}

} // namespace

DirectoriesPage::DirectoriesPage(TMDIChild& child, QWidget* parent)
    : QWidget(parent)
    , child_(child)
{
    setObjectName("DirectoriesPage");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    StationSettings& s = child_.Settings;
    lbDataPath = caption("lbDataPath", "DataPath:", this);
    EditDataPath = edit("EditDataPath", lbDataPath, s.EditDataPath);
    SelectDirBtn1 = browseButton("SelectDirBtn1", this);
    lbDataFileName = caption("lbDataFileName", "DataFileName:", this);
    EditDataFileName = edit("EditDataFileName", lbDataFileName, s.EditDataFileName);
    lbUpdatePath = caption("lbUpdatePath", "UpdatePath:", this);
    EditUpdatePath = edit("EditUpdatePath", lbUpdatePath, s.EditUpdatePath);
    SelectDirBtn2 = browseButton("SelectDirBtn2", this);
    DirectoriesOkBtn = new QPushButton("OK", this);
    DirectoriesOkBtn->setObjectName("DirectoriesOkBtn");

    // Each caption spans both columns above its field; only the two folder fields have a browse
    // button in column 1, and the stretch on row 6 keeps OK at the bottom.
    grid->addWidget(lbDataPath, 0, 0, 1, 2);
    grid->addWidget(EditDataPath, 1, 0);
    grid->addWidget(SelectDirBtn1, 1, 1);
    grid->addWidget(lbDataFileName, 2, 0, 1, 2);
    grid->addWidget(EditDataFileName, 3, 0);
    grid->addWidget(lbUpdatePath, 4, 0, 1, 2);
    grid->addWidget(EditUpdatePath, 5, 0);
    grid->addWidget(SelectDirBtn2, 5, 1);
    grid->addWidget(DirectoriesOkBtn, 6, 0, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowStretch(6, 1);

    connect(
        SelectDirBtn1, &QPushButton::clicked, this, [this, &s] { SelectDirBtn1Click(EditDataPath, s.EditDataPath); });
    // The second button reuses the first one's handler, with the update folder field and setting
    // as its target.
    connect(SelectDirBtn2, &QPushButton::clicked, this,
        [this, &s] { SelectDirBtn1Click(EditUpdatePath, s.EditUpdatePath); });
    connect(DirectoriesOkBtn, &QPushButton::clicked, this, [this] { child_.DirectoriesOkBtnClick(); });
}

QLineEdit* DirectoriesPage::edit(const char* name, QLabel* label, std::string& setting)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    label->setBuddy(field);
    // textEdited fires only for user edits, not for setText, so load() and the browse handler do
    // not echo back through here.
    connect(field, &QLineEdit::textEdited, this, [&setting](const QString& text) { setting = fromQString(text); });
    return field;
}

void DirectoriesPage::SelectDirBtn1Click(QLineEdit* target, std::string& setting)
{
    // The dialog opens at the field's current text; a cancelled dialog returns an empty string and
    // leaves field and setting untouched.
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), target->text());
    if (chosen.isEmpty())
        return;
    target->setText(chosen);
    // Written here because the setText above does not emit textEdited, so the edit's own
    // connection would not store it.
    setting = fromQString(chosen);
}

void DirectoriesPage::load()
{
    const StationSettings& s = child_.Settings;
    EditDataPath->setText(toQString(s.EditDataPath));
    EditDataFileName->setText(toQString(s.EditDataFileName));
    EditUpdatePath->setText(toQString(s.EditUpdatePath));
}

} // namespace talvix
