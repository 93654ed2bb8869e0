/*
 * Builds the status notebook page as a single grid: a bold, centred heading panel across all four
 * columns, then caption and panel pairs in two column pairs, a file panel spanning three columns,
 * and at the bottom a stretching status area. The constructor creates every member widget the
 * header exposes, so each pointer is set once construction returns. Every widget is parented to
 * the page or to StatusPanel, so it is destroyed with the page.
 */
#include "station/ui/StatusPage.h"

#include <QGridLayout>
#include <QLabel>

#include "station/ui/Panel.h"

namespace talvix {
namespace {

// The object name lets a caption be found by name like the panels, and the text is used as given
// in UTF-8, with no translation lookup.
QLabel* caption(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    return label;
}

} // namespace

StatusPage::StatusPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("StatusPage");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    B_Art = new Panel("B_Art", this);
    B_Art->setAlignment(Qt::AlignCenter);
    QFont bold = B_Art->font();
    bold.setBold(true);
    B_Art->setFont(bold);
    // Row 0 is the heading alone, spanning all four columns.
    grid->addWidget(B_Art, 0, 0, 1, 4);

    B_AP = new Panel("B_AP", this);
    B_OS = new Panel("B_OS", this);
    B_DS = new Panel("B_DS", this);
    B_BP = new Panel("B_BP", this);
    B_SNr = new Panel("B_SNr", this);
    B_Rec = new Panel("B_Rec", this);
    B_Com = new Panel("B_Com", this);
    B_Datei = new Panel("B_Datei", this);
    // Only this caption is kept as a member, because it is shown and hidden together with B_DS;
    // the other captions go straight into the grid.
    Label3 = caption("Label3", "DS :", this);
    grid->addWidget(caption("Label1", "AP :", this), 1, 0);
    grid->addWidget(B_AP, 1, 1);
    grid->addWidget(caption("Label2", "OS :", this), 2, 0);
    grid->addWidget(B_OS, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(B_DS, 3, 1);
    grid->addWidget(caption("Label4", "BP :", this), 4, 0);
    grid->addWidget(B_BP, 4, 1);
    grid->addWidget(caption("Label6", "S/N:", this), 1, 2);
    grid->addWidget(B_SNr, 1, 3);
    grid->addWidget(caption("Label8", "Rec:", this), 2, 2);
    grid->addWidget(B_Rec, 2, 3);
    grid->addWidget(caption("Label10", "Port:", this), 3, 2);
    grid->addWidget(B_Com, 3, 3);
    grid->addWidget(caption("Label11", "File :", this), 5, 0);
    grid->addWidget(B_Datei, 5, 1, 1, 3);
    // The DS row starts hidden. Row 3 still holds the Port caption and B_Com, so the grid keeps
    // its shape.
    B_DS->setVisible(false);
    Label3->setVisible(false);

    StatusPanel = new QWidget(this);
    StatusPanel->setObjectName("StatusPanel");
    auto* status = new QGridLayout(StatusPanel);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    B_Message = new QLabel(StatusPanel);
    B_Message->setObjectName("B_Message");
    B_Message->setAlignment(Qt::AlignCenter);
    B_Message->setWordWrap(true);
    B_Message->setStyleSheet("color: red");
    // The height is reserved for two lines plus 2 pixels, so a wrapped two-line message fits
    // without the page growing when the message arrives.
    B_Message->setMinimumHeight(B_Message->fontMetrics().lineSpacing() * 2 + 2);
    B_LowerVersion = new QLabel(StatusPanel);
    B_LowerVersion->setObjectName("B_LowerVersion");
    QFont small = B_LowerVersion->font();
    // The version text uses 80% of the label's default point size.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    B_LowerVersion->setFont(small);
    B_LowerVersion->setStyleSheet("color: gray");
    B_LowerVersion->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    status->addWidget(B_Message, 0, 0);
    // Both labels sit in cell (0,0). The version text overlays the message area's bottom right
    // corner instead of taking a row of its own.
    status->addWidget(B_LowerVersion, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(StatusPanel, 6, 0, 1, 4);
    // The panel columns 1 and 3 take the extra width and row 6 takes the extra height, so the
    // captions keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
}

} // namespace talvix
