#pragma once
// "Edit Text Dialog": one text of the language file, shown as the control's name (EditItem), the
// text the file holds now (EditOldText) and the new text (EditNewText, starting as the old one).
// Whatever is dropped onto the new text puts the old text back into it; the item and the old text
// can be dragged there. The dialog only edits; EditText writes.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

class Tdg_EditText final : public QDialog {
    Q_OBJECT
public:
    explicit Tdg_EditText(QWidget* parent = nullptr);

    void setItem(const QString& name, const QString& oldText);
    QString newText() const;

    QLabel* EditItem;
    QLabel* EditOldText;
    QLineEdit* EditNewText;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace talvix
