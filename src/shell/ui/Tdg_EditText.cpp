/*
 * Builds the single-text editor: two drag-source labels for the item name and the old text, a
 * restoring line edit for the new text, and OK and Abbrechen buttons. setItem fills all three and
 * sets the restore text; newText reads the edit's current text after exec().
 */
#include "shell/ui/Tdg_EditText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/DragDropText.h"

namespace talvix {

Tdg_EditText::Tdg_EditText(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("Tdg_EditText");
    setWindowTitle("Edit Text Dialog");
    auto* item = new DraggableLabel(this);
    auto* oldText = new DraggableLabel(this);
    auto* newText = new RestoringLineEdit(this);
    // The members are typed as plain QLabel and QLineEdit, but the objects are the drag-and-drop
    // subclasses; setItem's cast depends on this.
    EditItem = item;
    EditOldText = oldText;
    EditNewText = newText;
    EditItem->setObjectName("EditItem");
    EditOldText->setObjectName("EditOldText");
    EditNewText->setObjectName("EditNewText");
    for (QLabel* panel : { EditItem, EditOldText }) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setMinimumWidth(320);
    }
    EditNewText->setAccessibleName("New text");

    auto* fields = new QFormLayout;
    fields->addRow("Item:", EditItem);
    fields->addRow("Old text:", EditOldText);
    fields->addRow("New text:", EditNewText);

    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Abbrechen", this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn->setObjectName("CancelBtn");
    OKBtn->setDefault(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // The focus goes to the new text so the user can type into it at once.
    EditNewText->setFocus();
}

void Tdg_EditText::setItem(const QString& name, const QString& oldText)
{
    EditItem->setText(name);
    EditOldText->setText(oldText);
    EditNewText->setText(oldText);
    // The cast holds because the constructor created EditNewText as a RestoringLineEdit; the
    // restore text is what a drop puts back.
    static_cast<RestoringLineEdit*>(EditNewText)->setRestoreText(oldText);
}

QString Tdg_EditText::newText() const
{
    return EditNewText->text();
}

} // namespace talvix
