#pragma once
// The configuration editor of generation 30 to 39 ("Configuration"): five tab pages over the
// block structure, with OK, Cancel, Load, Save and Help, and the key-code viewer on a right click
// into the key table. The configuration, its change detection, CfgLoad/CfgSave and the buttons'
// work are the Qt-free Config30Editor; this window shows its form and hands the user's edits back.
//
// Created, it builds and translates its pages and reads the work file; shown, it fills them.
// exec() answers Accepted only when OK wrote a changed configuration to the work file.

#include <QDialog>
#include <functional>
#include <string>

#include "maintenance/Config30Editor.h"

class QTabWidget;

namespace talvix {

class Tfm_Config30 final : public QDialog {
    Q_OBJECT
public:
    Tfm_Config30(ConfigEditorContext context, std::string LanguageFile, QWidget* parent = nullptr);

    bool created() const { return created_; }
    Config30Editor& model() { return model_; }
    void setHelp(std::function<void()> help);
    // Today as a day number (DayNumberOf); the system's date unless a test sets another.
    std::function<int()> today;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* commonPage();
    QWidget* systemPage();
    QWidget* keyboardPage();
    QWidget* soundPage();
    QWidget* displayPage();
    void connectReactions();
    void FormShow();
    void serialNumberLeft();
    void showKeyCodes();

    Config30Editor model_;
    std::string languageFile_;
    bool created_ = false;
    QTabWidget* pages_ = nullptr;
    std::function<void()> help_;
};

} // namespace talvix
