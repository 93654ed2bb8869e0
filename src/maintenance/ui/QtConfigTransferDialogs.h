#pragma once
// The configuration editors of the windowed program: Tfm_Config and Tfm_Config30 created for one
// modal use each. One object serves every station; the editors' questions and messages go to the
// program's message boxes.

#include <functional>
#include <string>

#include "maintenance/ConfigTransferDialogs.h"

class QWidget;

namespace talvix {

class QtConfigTransferDialogs final : public ConfigTransferDialogs {
public:
    // parent: the main window; languageFile: asked at each use (the main window's LanguageFile);
    // help: what the editors' help button opens (none: the button is disabled).
    QtConfigTransferDialogs(QWidget* parent, std::function<std::string()> languageFile, MessageDialogs& messages,
        std::function<void()> help = {});

    ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) override;

private:
    QWidget* parent_;
    std::function<std::string()> languageFile_;
    MessageDialogs& messages_;
    std::function<void()> help_;
};

} // namespace talvix
