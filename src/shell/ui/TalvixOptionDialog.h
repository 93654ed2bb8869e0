#pragma once
// The general options dialog ("Talvix-Option") on Qt Widgets, the window of Tfm_TalvixOption.
// Made once at start and kept. Each showing translates it from the language file and shows the
// state's fields; every edit goes to the state at once (which sets Modify), so after Cancel the
// fields still hold what was typed. The password is shown in clear text here. Alt+Shift+click
// edits the texts; Help and F1 go to the help handler.

#include <QDialog>
#include <functional>
#include <string>

#include "platform/MessageDialogs.h"
#include "shell/HelpCommands.h"
#include "shell/TalvixOptions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

inline constexpr int OptionsHelpContext = 2;

class TalvixOptionDialog final : public QDialog, public OptionsDialogView {
    Q_OBJECT
public:
    // languageFile: asked at each showing. help may be null (no Help button action).
    TalvixOptionDialog(std::function<std::string()> languageFile, MessageDialogs& messages, HelpCommands* help,
        QWidget* parent = nullptr);

    bool ShowModal(Tfm_TalvixOption& dialog) override;

    QLabel* lb_OptionPassword;
    QLineEdit* EditPassword;
    QLabel* lb_OptionEditor;
    QLineEdit* EditEditor;
    QCheckBox* lb_OptionWinState;
    QPushButton* bn_OptionOK;
    QPushButton* bn_OptionCancel;
    QPushButton* bn_OptionHelp;

private:
    std::function<std::string()> languageFile_;
    Tfm_TalvixOption* shown_ = nullptr;
};

} // namespace talvix
