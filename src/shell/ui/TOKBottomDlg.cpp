/*
 * A two-button question dialog: a question line, an optional detail line, a Yes button that
 * accepts and a No button that rejects. Labels and captions stay empty until setTexts fills them,
 * so it is called before each showing; an empty detail hides its line.
 */
#include "shell/ui/TOKBottomDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/QtText.h"

namespace talvix {

TOKBottomDlg::TOKBottomDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TOKBottomDlg");
    // The title is the application's display name, not a translated text.
    setWindowTitle(QApplication::applicationDisplayName());
    DlgText = new QLabel(this);
    DlgMsg = new QLabel(this);
    DlgText->setObjectName("DlgText");
    DlgMsg->setObjectName("DlgMsg");
    for (QLabel* label : { DlgText, DlgMsg }) {
        label->setAlignment(Qt::AlignCenter);
        // Plain text, so the texts passed in are never read as markup.
        label->setTextFormat(Qt::PlainText);
    }
    DlgText->setWordWrap(true);
    // A long question wraps at no less than 300 pixels instead of widening the dialog without end.
    DlgText->setMinimumWidth(300);

    DlgBtnYes = new QPushButton(this);
    DlgBtnNo = new QPushButton(this);
    DlgBtnYes->setObjectName("DlgBtnYes");
    DlgBtnNo->setObjectName("DlgBtnNo");
    // Enter answers Yes.
    DlgBtnYes->setDefault(true);
    connect(DlgBtnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(DlgBtnNo, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(DlgBtnYes);
    buttons->addWidget(DlgBtnNo);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DlgText);
    layout->addWidget(DlgMsg);
    layout->addLayout(buttons);
    // The fixed size follows the layout, so new texts resize the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TOKBottomDlg::setTexts(
    const std::string& question, const std::string& detail, const std::string& yes, const std::string& no)
{
    DlgText->setText(toQString(question));
    DlgMsg->setText(toQString(detail));
    // An empty detail hides its label, so no blank row sits above the buttons.
    DlgMsg->setVisible(!detail.empty());
    DlgBtnYes->setText(toQString(yes));
    DlgBtnNo->setText(toQString(no));
}

} // namespace talvix
