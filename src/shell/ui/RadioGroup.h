#pragma once
// A titled group of radio items with one item index, as the dialogs' "radio groups" are: the
// group's name keys its title, its name followed by an item's index keys that item. The items
// carry no names of their own; a click on one belongs to the group.

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace talvix {

class RadioGroup final : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& name, const QString& title, const QStringList& items, QWidget* parent = nullptr);

    QStringList items() const;
    // New texts for the existing items; the number of items never changes.
    void setItemTexts(const QStringList& texts);
    int itemCount() const { return static_cast<int>(buttons_.size()); }

    // -1 when no item is selected.
    int itemIndex() const;
    void setItemIndex(int index);

    // The item a widget belongs to, -1 when it is none of them.
    int indexOfItem(const QWidget* widget) const;

signals:
    // Only for choices of the user, not for setItemIndex.
    void itemClicked(int index);

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

} // namespace talvix
