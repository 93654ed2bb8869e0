#pragma once
// The configuration editor of terminals below generation 30: six tab pages over the 124-byte
// record, with OK, Cancel, Load, Save and Help. The record, its change detection and the buttons'
// work are the Qt-free ConfigRecordEditor; this window shows its form and hands the user's edits
// back to it.
//
// Created, it builds its pages, translates them from the language file (section "LABEL") and
// reads the work file; shown, it fills the pages. exec() answers Accepted only when OK wrote a
// changed configuration to the work file; Cancel writes nothing.

#include <QDialog>
#include <functional>
#include <string>

#include "maintenance/ConfigRecordEditor.h"

class QTabWidget;

namespace talvix {

class Tfm_Config final : public QDialog {
    Q_OBJECT
public:
    Tfm_Config(ConfigEditorContext context, std::string LanguageFile, QWidget* parent = nullptr);

    // False when the work file could not be read (the reason in model().error()): the window
    // must not be shown.
    bool created() const { return created_; }
    ConfigRecordEditor& model() { return model_; }
    // Set before showing: an unprogrammed terminal, whose hardware lists may be changed.
    void setTestMode(bool on) { model_.TestMode = on; }
    // What the help button does; without it the button is disabled.
    void setHelp(std::function<void()> help);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* hardwarePage();
    QWidget* serialPage();
    QWidget* barcodePage();
    QWidget* lengthsPage();
    QWidget* programPage();
    QWidget* commonPage();
    QWidget* buttons();
    void connectReactions();
    void FormShow();

    ConfigRecordEditor model_;
    std::string languageFile_;
    bool created_ = false;
    QTabWidget* pages_ = nullptr;
    std::function<void()> help_;
};

} // namespace talvix
