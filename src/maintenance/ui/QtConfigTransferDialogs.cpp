/*
 * Opens one of the two configuration editors modally for a request and turns its outcome into a
 * ConfigEditorResult. ShowConfigEditor builds the editor's context around a file-dialog object and
 * creates the editor with the current language file. runEditor reports either the model's creation
 * error, or OK/Cancel with the default path the model holds at the end.
 */
#include "maintenance/ui/QtConfigTransferDialogs.h"

#include <QDialog>

#include "maintenance/ui/QtFileDialogs.h"
#include "maintenance/ui/Tfm_Config.h"
#include "maintenance/ui/Tfm_Config30.h"

namespace talvix {

QtConfigTransferDialogs::QtConfigTransferDialogs(
    QWidget* parent, std::function<std::string()> languageFile, MessageDialogs& messages, std::function<void()> help)
    : parent_(parent)
    , languageFile_(std::move(languageFile))
    , messages_(messages)
    , help_(std::move(help))
{ }

namespace {

template <class Editor>
ConfigEditorResult runEditor(Editor& editor, const ConfigEditorRequest& request, const std::function<void()>& help)
{
    // If the model's Create failed, the dialog is never shown: the result carries the model's
    // error, Cancel, and the path as requested.
    if (!editor.created())
        return { editor.model().error(), TModalResult::mrCancel, request.DefaultDialogConfigPath };
    editor.setHelp(help);
    const bool accepted = editor.exec() == QDialog::Accepted;
    // The path is read back from the model's context, so any path the editor changed is returned
    // even on Cancel.
    return { std::nullopt, accepted ? TModalResult::mrOk : TModalResult::mrCancel,
        editor.model().context().DefaultDialogConfigPath };
}

} // namespace

ConfigEditorResult QtConfigTransferDialogs::ShowConfigEditor(const ConfigEditorRequest& request)
{
    // files is declared before the editor, so it is destroyed after the editor at the end of this
    // call.
    QtConfigFileDialogs files(parent_);
    const ConfigEditorContext context { messages_, files, request.ConfigFileName, request.DefaultDialogConfigPath };
    // Only Tfm_Config takes a test mode; every other kind opens Tfm_Config30.
    if (request.editor == ConfigEditorKind::Tfm_Config) {
        Tfm_Config editor(context, languageFile_(), parent_);
        editor.setTestMode(request.TestMode);
        return runEditor(editor, request, help_);
    }
    Tfm_Config30 editor(context, languageFile_(), parent_);
    return runEditor(editor, request, help_);
}

} // namespace talvix
