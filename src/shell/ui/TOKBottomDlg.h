#pragma once
// The yes/no confirmation dialog: a question looked up in the catalogue (DlgText, centred and
// word-wrapped), the caller's detail line as given (DlgMsg), and the buttons DlgBtnYes and
// DlgBtnNo captioned from "dlg_BottomYes" and "dlg_BottomNo". exec() answers Yes or No.

#include <QDialog>
#include <string>

#include "shell/TextCatalogue.h"

class QLabel;
class QPushButton;

namespace talvix {

class TOKBottomDlg final : public QDialog {
    Q_OBJECT
public:
    enum Answer { No = QDialog::Rejected, Yes = QDialog::Accepted };

    explicit TOKBottomDlg(QWidget* parent = nullptr);

    // Form: whatever offers GetText(Ident, Default): the main window, a station's host, the
    // catalogue itself.
    template <class TextSource>
    void SetText(const TextSource& Form, const std::string& TextID, const std::string& TextMsg)
    {
        setTexts(Form.GetText(TextID, UnknownText), TextMsg, Form.GetText("dlg_BottomYes", UnknownText),
            Form.GetText("dlg_BottomNo", UnknownText));
    }

    QLabel* DlgText;
    QLabel* DlgMsg;
    QPushButton* DlgBtnYes;
    QPushButton* DlgBtnNo;

private:
    void setTexts(
        const std::string& question, const std::string& detail, const std::string& yes, const std::string& no);
};

} // namespace talvix
