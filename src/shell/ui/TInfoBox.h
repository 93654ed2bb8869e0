#pragma once
// The about box ("Info"): program icon, product name, "Version: " with the shown version, legal
// notice and comment line, and the release notes (VersionsInfo), hidden until the version number
// is clicked with the right mouse button; they then cover the information panel until the box is
// closed. Enter moves the focus on instead of closing; OK closes.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "shell/ShellHelp.h"
#include "shell/VersionInfo.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace talvix {

class TInfoBox final : public QDialog {
    Q_OBJECT
public:
    // releaseNotes: where "Release.txt" may be, the first readable one is shown; none leaves
    // the release notes empty.
    TInfoBox(const TFileVersionInfo& info, const std::vector<std::string>& releaseNotes, QWidget* parent = nullptr);

    bool releaseNotesShown() const;

    QLabel* ProgramIcon;
    QLabel* lbProductName;
    QLabel* lbVersion;
    QLabel* lbCopyright;
    QLabel* lbComments;
    QPlainTextEdit* VersionsInfo;
    QPushButton* OKButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStackedLayout* panel_;
};

// The help menu's about command: a new box each time, freed when it closes.
class InfoBoxView final : public AboutBoxView {
public:
    // parent: the window the box is centred on (may be null); releaseNotes as for TInfoBox,
    // asked at each showing.
    InfoBoxView(std::function<QWidget*()> parent, std::function<std::vector<std::string>()> releaseNotes);
    void ShowAboutBox() override;

private:
    std::function<QWidget*()> parent_;
    std::function<std::vector<std::string>()> releaseNotes_;
};

} // namespace talvix
