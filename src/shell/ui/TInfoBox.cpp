/*
 * Builds the about dialog from a TFileVersionInfo. The information panel and the release notes
 * share one QStackedLayout, with the information shown first. An event filter on the version label
 * switches the layout to the notes on a right-button press, and nothing switches back. InfoBoxView
 * makes a fresh TInfoBox per ShowAboutBox, asking for its parent and the candidate paths at that
 * moment.
 */
#include "shell/ui/TInfoBox.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/ui/QtText.h"

namespace talvix {

namespace {

QString readReleaseNotes(const std::vector<std::string>& candidates)
{
    // Candidates are tried in order, and the first that opens wins; unreadable ones are skipped.
    // With none, the result is an empty text. The file is read as UTF-8, not passed through
    // ToUtf8.
    for (const std::string& path : candidates) {
        QFile file(toQString(path));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString::fromUtf8(file.readAll());
    }
    return {};
}

QLabel* infoLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps the version strings from being taken as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TInfoBox::TInfoBox(const TFileVersionInfo& info, const std::vector<std::string>& releaseNotes, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TInfoBox");
    setWindowTitle("Info");
    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName("ProgramIcon");
    // Without an application window icon, the style's computer icon stands in.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    ProgramIcon->setPixmap(icon.pixmap(48, 48));
    ProgramIcon->setAccessibleName(toQString(info.ProductName));

    lbProductName = infoLabel("lbProductName", toQString(info.ProductName), this);
    QFont large = lbProductName->font();
    // Example: a 9 pt font becomes 13.5 pt bold.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    lbProductName->setFont(large);
    lbVersion = infoLabel("lbVersion", "Version: " + toQString(ShownVersion(info.FileVersion)), this);
    // The label shows the shortened ShownVersion; the tooltip keeps the full FileVersion.
    lbVersion->setToolTip(toQString(info.FileVersion));
    lbCopyright = infoLabel("lbCopyright", toQString(info.LegalCopyRight), this);
    lbComments = infoLabel("lbComments", toQString(info.Comments), this);
    lbComments->setWordWrap(true);
    // Routes the label's events through this dialog's eventFilter.
    lbVersion->installEventFilter(this);

    auto* information = new QWidget(this);
    auto* texts = new QVBoxLayout(information);
    auto* heading = new QHBoxLayout;
    heading->addWidget(ProgramIcon);
    heading->addWidget(lbProductName, 1);
    texts->addLayout(heading);
    texts->addWidget(lbVersion);
    texts->addWidget(lbCopyright);
    texts->addWidget(lbComments);
    texts->addStretch();

    VersionsInfo = new QPlainTextEdit(this);
    VersionsInfo->setObjectName("VersionsInfo");
    VersionsInfo->setReadOnly(true);
    VersionsInfo->setPlainText(readReleaseNotes(releaseNotes));
    VersionsInfo->setAccessibleName("Release notes");

    auto* panelHolder = new QFrame(this);
    panelHolder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_ = new QStackedLayout(panelHolder);
    panel_->addWidget(information);
    panel_->addWidget(VersionsInfo);
    panel_->setCurrentWidget(information);
    // Both pages share this holder, so switching pages keeps the box from collapsing.
    panelHolder->setMinimumSize(360, 180);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    // With no auto-default button, Enter does not press OK; keyPressEvent handles Enter instead.
    OKButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelHolder);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TInfoBox::releaseNotesShown() const
{
    return panel_->currentWidget() == VersionsInfo;
}

bool TInfoBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a right press on lbVersion is taken, and returning true consumes it; every other event
    // goes on unchanged.
    if (watched == lbVersion && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        panel_->setCurrentWidget(VersionsInfo);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TInfoBox::keyPressEvent(QKeyEvent* event)
{
    // Both Return and the keypad Enter move the focus. Every other key, Escape included, gets
    // QDialog's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

InfoBoxView::InfoBoxView(std::function<QWidget*()> parent, std::function<std::vector<std::string>()> releaseNotes)
    : parent_(std::move(parent))
    , releaseNotes_(std::move(releaseNotes))
{ }

void InfoBoxView::ShowAboutBox()
{
    // The box lives on the stack, so it is destroyed when exec() returns.
    TInfoBox box(ProgramVersionInfo(), releaseNotes_(), parent_());
    box.exec();
}

} // namespace talvix
