/*
 * Carries a Qt window's texts through the language file. describeControls reads each non-internal
 * action and each widget of a known kind into a ControlText with name, kind, caption and items.
 * The text-list ChangeLanguage may then rewrite those texts, and applyControlText writes them back
 * by the same kind. controlKindOf decides both directions, so reading and writing treat a control
 * the same way.
 */
#include "shell/ui/DialogTranslation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "shell/ui/QtText.h"
#include "shell/ui/RadioGroup.h"

namespace talvix {

namespace {

bool isQtInternal(const QObject& object)
{
    // Objects that Qt makes for its own use carry names beginning with qt_ and are left out.
    return object.objectName().startsWith(QLatin1String("qt_"));
}

// A page of a tab widget sits in the tab widget's inner stack.
QTabWidget* tabWidgetOfPage(const QWidget& page)
{
    // The page's parent is the QStackedWidget inside the tab widget, and that stack's parent is
    // the QTabWidget itself; any other arrangement gives null.
    auto* stack = qobject_cast<QStackedWidget*>(page.parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << toQString(text);
    return list;
}

} // namespace

ControlKind controlKindOf(const QObject& object)
{
    if (qobject_cast<const QAction*>(&object))
        return ControlKind::MenuItem;
    if (qobject_cast<const QLabel*>(&object))
        return ControlKind::Label;
    if (qobject_cast<const QToolButton*>(&object))
        return ControlKind::SpeedButton;
    if (qobject_cast<const QCheckBox*>(&object))
        return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(&object))
        return ControlKind::RadioButton;
    if (qobject_cast<const QPushButton*>(&object))
        return ControlKind::Button;
    // Tested before QGroupBox because a RadioGroup is also handled as a group box (it is cast to
    // QGroupBox below), and the more specific kind must win.
    if (qobject_cast<const RadioGroup*>(&object))
        return ControlKind::RadioGroup;
    if (qobject_cast<const QGroupBox*>(&object))
        return ControlKind::GroupBox;
    if (qobject_cast<const QTabBar*>(&object))
        return ControlKind::TabSet;
    if (qobject_cast<const QComboBox*>(&object))
        return ControlKind::ComboBox;
    // Tested last, so a widget of a known kind that sits directly as a tab page keeps that kind.
    if (const auto* widget = qobject_cast<const QWidget*>(&object); widget && tabWidgetOfPage(*widget))
        return ControlKind::TabSheet;
    return ControlKind::Other;
}

ControlText describeControl(const QObject& object)
{
    ControlText text;
    text.name = fromQString(object.objectName());
    text.kind = controlKindOf(object);
    QStringList items;
    switch (text.kind) {
    case ControlKind::MenuItem:
        text.caption = fromQString(static_cast<const QAction&>(object).text());
        break;
    case ControlKind::Label:
        text.caption = fromQString(static_cast<const QLabel&>(object).text());
        break;
    case ControlKind::SpeedButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Button:
        text.caption = fromQString(static_cast<const QAbstractButton&>(object).text());
        break;
    case ControlKind::RadioGroup:
        // A radio group yields its item texts and then, by falling through, its title as the
        // caption.
        items = static_cast<const RadioGroup&>(object).items();
        [[fallthrough]];
    case ControlKind::GroupBox:
        text.caption = fromQString(static_cast<const QGroupBox&>(object).title());
        break;
    case ControlKind::TabSheet: {
        const auto& page = static_cast<const QWidget&>(object);
        const QTabWidget* tabs = tabWidgetOfPage(page);
        // indexOf takes a non-const pointer, hence the const_cast; the page's tab text is its
        // caption.
        text.caption = fromQString(tabs->tabText(tabs->indexOf(const_cast<QWidget*>(&page))));
        break;
    }
    case ControlKind::TabSet: {
        const auto& bar = static_cast<const QTabBar&>(object);
        // A tab bar has no caption; its tab texts become the items, in tab order.
        for (int i = 0; i < bar.count(); ++i)
            items << bar.tabText(i);
        break;
    }
    case ControlKind::ComboBox: {
        const auto& box = static_cast<const QComboBox&>(object);
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        break;
    }
    default:
        break;
    }
    for (const QString& item : items)
        text.items.push_back(fromQString(item));
    return text;
}

std::vector<DescribedControl> describeControls(QWidget& form)
{
    std::vector<DescribedControl> controls;
    // Menus come first, then the controls in the order they were made.
    for (QAction* action : form.findChildren<QAction*>()) {
        if (!isQtInternal(*action))
            controls.push_back({ action, describeControl(*action) });
    }
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (!isQtInternal(*widget) && controlKindOf(*widget) != ControlKind::Other)
            controls.push_back({ widget, describeControl(*widget) });
    }
    return controls;
}

void applyControlText(QObject& object, const ControlText& text)
{
    const QString caption = toQString(text.caption);
    const QStringList items = toQStringList(text.items);
    switch (controlKindOf(object)) {
    case ControlKind::MenuItem:
        static_cast<QAction&>(object).setText(caption);
        break;
    case ControlKind::Label:
        static_cast<QLabel&>(object).setText(caption);
        break;
    case ControlKind::SpeedButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Button:
        static_cast<QAbstractButton&>(object).setText(caption);
        break;
    case ControlKind::RadioGroup:
        // The item texts are set first, then the fall-through sets the title from the caption.
        static_cast<RadioGroup&>(object).setItemTexts(items);
        [[fallthrough]];
    case ControlKind::GroupBox:
        static_cast<QGroupBox&>(object).setTitle(caption);
        break;
    case ControlKind::TabSheet: {
        auto& page = static_cast<QWidget&>(object);
        QTabWidget* tabs = tabWidgetOfPage(page);
        tabs->setTabText(tabs->indexOf(&page), caption);
        break;
    }
    case ControlKind::TabSet: {
        auto& bar = static_cast<QTabBar&>(object);
        // Stops at the shorter list: with 3 tabs and 2 items, tabs 0 and 1 are renamed and tab 2
        // keeps its text; extra items are ignored.
        for (int i = 0; i < bar.count() && i < items.size(); ++i)
            bar.setTabText(i, items[i]);
        break;
    }
    case ControlKind::ComboBox: {
        auto& box = static_cast<QComboBox&>(object);
        for (int i = 0; i < box.count() && i < items.size(); ++i)
            box.setItemText(i, items[i]);
        break;
    }
    default:
        break;
    }
}

bool ChangeLanguage(QWidget& Form, const std::string& LngFile, const std::string& Section)
{
    // texts is built in the same order as controls, so index i ties a text to its object after the
    // overload has changed it.
    std::vector<DescribedControl> controls = describeControls(Form);
    std::vector<ControlText> texts;
    texts.reserve(controls.size());
    for (const DescribedControl& control : controls)
        texts.push_back(control.text);
    // A false result leaves every control untouched.
    if (!ChangeLanguage(texts, LngFile, Section))
        return false;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Only translatable names were given new texts; the others stay exactly as they are.
        if (controls[i].object && IsTranslatableName(texts[i].name))
            applyControlText(*controls[i].object, texts[i]);
    }
    return true;
}

} // namespace talvix
