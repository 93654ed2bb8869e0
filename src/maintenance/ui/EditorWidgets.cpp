/*
 * Factory functions that create each editor control with its object name already set. That name is
 * how FormBinding finds a control, and a caption's buddy link is how its caption follows it. Spin
 * boxes start with a fixed range, and fixed lists are filled from the design entries that
 * ConfigRecordLists gives for the control's name.
 */
#include "maintenance/ui/EditorWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "maintenance/ConfigRecordPages.h"
#include "shell/ui/QtText.h"

namespace talvix {

namespace {

// Sets the object name from a Latin-1 string and returns the same widget, so creating and naming
// fit in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Concatenates, in order, the items of every list whose control equals name. A name with no list
// yields an empty list, and the combo box then starts empty.
QStringList designedEntries(const char* name)
{
    QStringList items;
    for (const ListEntries& list : ConfigRecordLists())
        if (list.control == name)
            for (const std::string& item : list.items)
                items << toQString(item);
    return items;
}

} // namespace

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text)
{
    return named(new QLabel(text, parent), name);
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = named(new QLabel(parent), name);
    // Mouse selection lets a shown value be copied; the label stays read-only.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    return named(new QCheckBox(text, parent), name);
}

QRadioButton* radioButton(QWidget* parent, const char* name, const QString& text)
{
    return named(new QRadioButton(text, parent), name);
}

QSpinBox* spinBox(QWidget* parent, const char* name)
{
    auto* spin = named(new QSpinBox(parent), name);
    // The range 0 to 65535 holds until showForm applies a range that the form state gives for this
    // name.
    spin->setRange(0, 65535);
    return spin;
}

QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* list = named(new QComboBox(parent), name);
    list->setEditable(editable);
    list->addItems(designedEntries(name));
    return list;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = named(new QLineEdit(parent), name);
    // maxLength caps what can be typed, e.g. 1 for the decimal separator and 2 for the field
    // separator.
    edit->setMaxLength(maxLength);
    return edit;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& title)
{
    return named(new QGroupBox(title, parent), name);
}

void addRow(QFormLayout& form, QLabel* caption, QWidget* control)
{
    // The buddy link is what withCaptions in FormBinding follows to enable, hide and grey this
    // caption together with its control.
    caption->setBuddy(control);
    form.addRow(caption, control);
}

} // namespace talvix
