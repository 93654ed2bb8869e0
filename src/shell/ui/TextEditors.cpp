/*
 * Implements the two text editors: each reads the current texts, runs a modal Tdg_EditText or
 * Tdg_EditList, writes the confirmed result through ProfileFile and retranslates the form with
 * ChangeLanguage only after a successful write. EditText hands tab sets and combo boxes on to
 * EditList, so either entry point reaches the right editor.
 */
#include "shell/ui/TextEditors.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>

#include "platform/ProfileFile.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/QtText.h"
#include "shell/ui/Tdg_EditList.h"
#include "shell/ui/Tdg_EditText.h"

namespace talvix {

namespace {

bool isListControl(const QObject& object)
{
    const ControlKind kind = controlKindOf(object);
    return kind == ControlKind::TabSet || kind == ControlKind::ComboBox;
}

// Writes every (key, text) pair; on a refused write shows the error and stops.
bool writeTexts(const std::vector<std::pair<std::string, std::string>>& texts, const std::string& LngFile,
    const std::string& Section, MessageDialogs& messages)
{
    // One ProfileFile serves all keys; the first write that throws ends the loop, so the keys
    // after it are not written.
    ProfileFile file(LngFile);
    try {
        for (const auto& [key, text] : texts)
            file.writeString(Section, key, text);
    } catch (const ProfileWriteError& e) {
        messages.MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

} // namespace

std::string EditTextKey(const QWidget& Form, const QObject& Sender)
{
    // The form is keyed by its object name without the first character: "Tdg_EditText" gives
    // "dg_EditText".
    if (&Sender == &Form)
        return fromQString(Form.objectName().mid(1));
    if (Sender.isWidgetType())
        return fromQString(Sender.objectName());
    // Non-widget senders get no key, and EditText then opens nothing and returns false.
    return {};
}

bool EditText(
    QWidget& Form, QObject& Sender, const std::string& LngFile, const std::string& Section, MessageDialogs& messages)
{
    if (isListControl(Sender))
        return EditList(Form, Sender, LngFile, Section, messages);
    const std::string key = EditTextKey(Form, Sender);
    if (key.empty())
        return false;
    Tdg_EditText editor(&Form);
    // A key missing from the file shows as an empty old text, and the new text starts out empty as
    // well.
    editor.setItem(Sender.objectName(), toQString(ProfileFile(LngFile).readString(Section, key, "")));
    if (editor.exec() != QDialog::Accepted)
        return false;
    if (!writeTexts({ { key, fromQString(editor.newText()) } }, LngFile, Section, messages))
        return false;
    ChangeLanguage(Form, LngFile, Section);
    return true;
}

bool EditList(
    QWidget& Form, QObject& Sender, const std::string& LngFile, const std::string& Section, MessageDialogs& messages)
{
    std::vector<Tdg_EditList::Row> rows;
    const bool popupMenu = qobject_cast<QMenu*>(&Sender) != nullptr;
    if (popupMenu) {
        // Separators are left out, and menu rows are keyed by the action's object name, not by
        // their position.
        for (const QAction* action : static_cast<QMenu&>(Sender).actions()) {
            if (!action->isSeparator())
                rows.push_back({ action->objectName(), action->text() });
        }
    } else {
        // List items are keyed by the control's name plus their index: the items of "cbSpeed"
        // become "cbSpeed0", "cbSpeed1" and so on.
        const ControlText list = describeControl(Sender);
        for (std::size_t i = 0; i < list.items.size(); ++i)
            rows.push_back({ toQString(list.name + std::to_string(i)), toQString(list.items[i]) });
    }
    Tdg_EditList editor(&Form);
    editor.setList(Sender.objectName(), rows);
    if (editor.exec() != QDialog::Accepted)
        return false;
    std::vector<std::pair<std::string, std::string>> texts;
    const std::string name = fromQString(Sender.objectName());
    const std::vector<Tdg_EditList::Row> edited = editor.editedRows();
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // A menu item is written only when its name is translatable; a list item by its index.
        const std::string key = popupMenu ? fromQString(edited[i].key) : name + std::to_string(i);
        if (!popupMenu || IsTranslatableName(key))
            texts.emplace_back(key, fromQString(edited[i].caption));
    }
    if (!writeTexts(texts, LngFile, Section, messages))
        return false;
    ChangeLanguage(Form, LngFile, Section);
    return true;
}

} // namespace talvix
