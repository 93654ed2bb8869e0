#pragma once
// The button row both configuration editors share: bn_CfgOK, bn_CfgCancel, bn_CfgLoad,
// bn_CfgSave and bn_CfgHelp. Wired to an editor model, OK, Load and Save first take the user's
// edits from the window into the model's form; OK closes the window as the model answers, Load
// shows what was read.

#include <QDialog>
#include <functional>

#include "maintenance/ConfigRecordEditor.h"
#include "maintenance/ui/FormBinding.h"

namespace talvix {

QWidget* editorButtons(QWidget* parent, std::function<void()> ok, std::function<void()> cancel,
    std::function<void()> load, std::function<void()> save, std::function<void()> help);

// Accepts or rejects the window as the model's OK answered; StayOpen leaves it open.
void closeAsAnswered(QDialog& window, EditorClose answer);

template <class EditorModel> QWidget* editorButtons(QDialog& window, EditorModel& model, std::function<void()> help)
{
    return editorButtons(
        &window,
        [&window, &model] {
            readForm(window, model.form());
            closeAsAnswered(window, model.bn_CfgOKClick());
        },
        [&window] { window.reject(); },
        [&window, &model] {
            readForm(window, model.form());
            model.bn_CfgLoadClick();
            showForm(window, model.form());
        },
        [&window, &model] {
            readForm(window, model.form());
            model.bn_CfgSaveClick();
        },
        std::move(help));
}

} // namespace talvix
