/*
 * Makes one QRadioButton per item text, in order, and registers each with the QButtonGroup under
 * its index as id. The group's checked id is therefore the item index, and its idClicked signal is
 * passed on as itemClicked. buttons_ keeps the same order for lookups by index.
 */
#include "shell/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace talvix {

RadioGroup::RadioGroup(const QString& name, const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent)
    , group_(new QButtonGroup(this))
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        // The id is the size before push_back, so the ids run 0, 1, 2… and match the positions in
        // buttons_.
        group_->addButton(button, static_cast<int>(buttons_.size()));
        layout->addWidget(button);
        buttons_.push_back(button);
    }
    // idClicked comes from clicks, not from setChecked, so setItemIndex stays silent.
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (const QRadioButton* button : buttons_)
        texts << button->text();
    return texts;
}

void RadioGroup::setItemTexts(const QStringList& texts)
{
    // Surplus texts are ignored; items without a text keep their caption.
    for (std::size_t i = 0; i < buttons_.size() && i < static_cast<std::size_t>(texts.size()); ++i)
        buttons_[i]->setText(texts[static_cast<qsizetype>(i)]);
}

int RadioGroup::itemIndex() const
{
    // checkedId() gives -1 when no button is checked.
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // Any index outside 0..count-1, -1 included, clears the selection instead.
    if (index >= 0 && index < itemCount()) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // A button group keeps one item checked; clearing needs it to let go for a moment.
    group_->setExclusive(false);
    for (QRadioButton* button : buttons_)
        button->setChecked(false);
    group_->setExclusive(true);
}

int RadioGroup::indexOfItem(const QWidget* widget) const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] == widget)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace talvix
