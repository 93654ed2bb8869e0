#pragma once
// The boot-loader window "M16C - Startup": the M16C boot loader's dialogue (M16CBootLoader) as the
// user sees it. The window only renders what the loader keeps (versions, key, "Push Reset" or the
// final message, the progress bar over the status bar, the status bar's three panels: mode,
// security state, file and result) and passes on the user's commands (its popup menu's "Version").
// Its first showing starts the dialogue; closing it, by the user or 3 s after the final message,
// ends it and gives the port's events back, whatever state the dialogue is in.

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;

namespace talvix {

class M16CBootLoader;

class Tfm_Startup final : public QDialog {
    Q_OBJECT
public:
    Tfm_Startup(M16CBootLoader& loader, QWidget* parent = nullptr);
    ~Tfm_Startup() override;

    QLineEdit* edMVersion;
    QLineEdit* edAVersion;
    QLineEdit* edSecurityKey;
    QLabel* PushResetText;
    QProgressBar* ProgressBar;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel[3];

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void render();
    void placeProgressBar();

    M16CBootLoader& loader_;
};

// Shows the window modally until it has closed.
void ShowStartupWindow(M16CBootLoader& loader, QWidget* parent = nullptr);

} // namespace talvix
