#pragma once
// The controls the configuration editors are built of, each made with its control name and its
// design caption (the language file replaces the captions of translatable names), and the rows
// that put a caption beside its control.

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace talvix {

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text);
// A label showing a value (its name begins with an upper-case letter, so it is never translated).
QLabel* valueLabel(QWidget* parent, const char* name);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text);
QRadioButton* radioButton(QWidget* parent, const char* name, const QString& text);
QSpinBox* spinBox(QWidget* parent, const char* name);
// The entries of a list as designed: those the format models give for its name.
QComboBox* comboBox(QWidget* parent, const char* name, bool editable = false);
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength);
QGroupBox* groupBox(QWidget* parent, const char* name, const QString& title);

// A row "caption control" of a form: the caption names the control as its buddy.
void addRow(QFormLayout& form, QLabel* caption, QWidget* control);

} // namespace talvix
