/*
 * Builds the configuration window for terminals of generation 30 to 39 and passes edits between
 * its widgets and the Config30Editor model. The constructor creates the five pages in tab order,
 * then the buttons and the reactions. After that it translates everything and reads the work file.
 * Widgets are found later by their object names. Each reaction follows the same order: read the
 * form into the model, call the model, then show the model's form again. A model call that changes
 * other fields therefore takes the current edits into account and shows its result at once.
 */
#include "maintenance/ui/Tfm_Config30.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "maintenance/Config30Pages.h"
#include "maintenance/ui/EditorButtons.h"
#include "maintenance/ui/EditorWidgets.h"
#include "maintenance/ui/FormBinding.h"
#include "maintenance/ui/TKeyCodeDlg.h"
#include "platform/LocalDateTime.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/RadioGroup.h"
#include "shell/ui/TextEditHook.h"

namespace talvix {

namespace {

// Adds an empty tab whose object name is name. The tabs appear in the order the constructor calls
// the page builders: Common, System, Keyboard, Sound, Display.
QWidget* page(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    pages->addTab(widget, caption);
    return widget;
}

// "caption: value" of a label that shows a field.
void valueRow(QFormLayout& form, QWidget* parent, const char* caption, const QString& text, const char* value)
{
    // The caption label gets the caption's name and the value label the value's name, so both can
    // be looked up separately.
    addRow(form, captionLabel(parent, caption, text), valueLabel(parent, value));
}

// An edit or spin edit and its caption carry one name, as a labelled edit does.
void editRow(QFormLayout& form, QWidget* parent, const char* name, const QString& caption, int maxLength)
{
    addRow(form, captionLabel(parent, name, caption), lineEdit(parent, name, maxLength));
}

void spinRow(QFormLayout& form, QWidget* parent, const char* name, const QString& caption)
{
    addRow(form, captionLabel(parent, name, caption), spinBox(parent, name));
}

// The block header every page but "Common" starts with.
void blockHeader(QFormLayout& form, QWidget* parent, const char* idCaption, const char* id, const char* sizeCaption,
    const char* size)
{
    valueRow(form, parent, idCaption, QStringLiteral("ID:"), id);
    valueRow(form, parent, sizeCaption, QStringLiteral("Param. Size:"), size);
}

// Supplies the default for today. A test can replace today with a fixed day, so serialNumberLeft
// gets a predictable date.
int systemToday()
{
    return DayNumberOf(systemLocalNow().dayNumber());
}

} // namespace

Tfm_Config30::Tfm_Config30(ConfigEditorContext context, std::string LanguageFile, QWidget* parent)
    : QDialog(parent)
    , today(systemToday)
    , model_(std::move(context))
    , languageFile_(std::move(LanguageFile))
{
    setObjectName(QStringLiteral("Tfm_Config30"));
    setWindowTitle(QStringLiteral("Configuration"));
    // The pages must all exist before ChangeLanguage and connectReactions run, because both look
    // the widgets up by name.
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(pages_);
    commonPage();
    systemPage();
    keyboardPage();
    soundPage();
    displayPage();
    // The help lambda reads help_ at click time, so a help set later through setHelp takes effect
    // without reconnecting the button.
    layout->addWidget(editorButtons(*this, model_, [this] {
        if (help_)
            help_();
    }));
    connectReactions();
    // Runs after editorButtons has created "bn_CfgHelp", which setHelp looks up. Passing an empty
    // function disables the button until a caller supplies help.
    setHelp({});

    // Translation runs after all the pages are built, so every caption created above can be
    // replaced from the language file's "LABEL" section.
    ChangeLanguage(*this, languageFile_, "LABEL");
    new TextEditHook(
        *this, [this] { return languageFile_; }, model_.context().messages);
    // Reading the work file comes last. Its result only decides created(); the pages are filled
    // later, when the window is shown.
    created_ = model_.Create();
}

void Tfm_Config30::setHelp(std::function<void()> help)
{
    help_ = std::move(help);
    // An empty std::function converts to false, so passing {} disables the button and any callable
    // enables it.
    findChild<QWidget*>(QStringLiteral("bn_CfgHelp"))->setEnabled(static_cast<bool>(help_));
}

QWidget* Tfm_Config30::commonPage()
{
    QWidget* p = page(pages_, "ts_Common", QStringLiteral("Common"));
    auto* form = new QFormLayout(p);
    valueRow(*form, p, "lb_ConfigSize", QStringLiteral("Config Size:"), "ConfigSize");
    valueRow(*form, p, "lb_OSNo", QStringLiteral("OS-No.:"), "OSNo");
    valueRow(*form, p, "lb_OSVersion", QStringLiteral("OS-Version:"), "OSVersion");
    return p;
}

QWidget* Tfm_Config30::systemPage()
{
    QWidget* p = page(pages_, "ts_System", QStringLiteral("System"));
    auto* layout = new QHBoxLayout(p);
    auto* form = new QFormLayout;
    blockHeader(*form, p, "lb_DevID", "DevID", "lb_DevSize", "DevSize");
    valueRow(*form, p, "lb_DevType", QStringLiteral("Type:"), "DevType");
    // Up to eight characters are stored; more may be typed.
    editRow(*form, p, "ed_DevSerNo", QStringLiteral("Serial Number:"), 32);
    editRow(*form, p, "ed_DevName", QStringLiteral("Device Name:"), 20);
    valueRow(*form, p, "lb_CreationDate", QStringLiteral("Creation Date:"), "CreationDate");
    spinRow(*form, p, "se_DevBatCapacity", QStringLiteral("Bat.Capacity (count/h):"));
    form->addRow(checkBox(p, "DevApplAutomStart", QStringLiteral("Appl.autom.start")));
    form->addRow(checkBox(p, "DevBatteryUse", QStringLiteral("Battery use")));
    layout->addLayout(form);

    auto* right = new QVBoxLayout;
    QGroupBox* password = groupBox(p, "gb_Password", QStringLiteral("Password"));
    auto* passwordForm = new QFormLayout(password);
    editRow(*passwordForm, password, "ed_DevSysPassword", QStringLiteral("System:"), 8);
    editRow(*passwordForm, password, "ed_DevApplPassword", QStringLiteral("Application:"), 8);
    right->addWidget(password);
    QGroupBox* timer = groupBox(p, "gb_PowerTimer", QStringLiteral("PowerTimer"));
    auto* timerForm = new QFormLayout(timer);
    spinRow(*timerForm, timer, "se_DevOnTime", QStringLiteral("On Time (sec):"));
    spinRow(*timerForm, timer, "se_DevLightTime", QStringLiteral("Light Time (sec):"));
    right->addWidget(timer);
    // The baud rate is a three-way radio group named "TalvixBaudrate", with the choices 9600,
    // 19200 and 32400.
    right->addWidget(new RadioGroup(QStringLiteral("TalvixBaudrate"), QStringLiteral("Talvix - Baudrate"),
        { QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("32400") }, p));
    right->addStretch();
    layout->addLayout(right);
    return p;
}

QWidget* Tfm_Config30::keyboardPage()
{
    QWidget* p = page(pages_, "ts_Keyboard", QStringLiteral("Keyboard"));
    auto* layout = new QVBoxLayout(p);
    auto* top = new QHBoxLayout;
    auto* form = new QFormLayout;
    blockHeader(*form, p, "lb_KeyboardID", "KeyboardID", "lb_KeyboardSize", "KeyboardSize");
    editRow(*form, p, "ed_KeyMask", QStringLiteral("Key Mask:"), 2);
    editRow(*form, p, "ed_OnMask", QStringLiteral("On Mask:"), 2);
    editRow(*form, p, "ed_OnRow", QStringLiteral("On Row:"), 2);
    editRow(*form, p, "ed_RepeatMask", QStringLiteral("Repeat Mask:"), 8);
    editRow(*form, p, "ed_ProtectMask", QStringLiteral("Protect Mask:"), 8);
    top->addLayout(form);
    auto* right = new QVBoxLayout;
    QGroupBox* repeat = groupBox(p, "gb_Repeat", QStringLiteral("Repeat"));
    auto* repeatForm = new QFormLayout(repeat);
    repeatForm->addRow(checkBox(repeat, "KeyboardRepeat", QStringLiteral("On")));
    spinRow(*repeatForm, repeat, "se_KeyboardRepeatFirstTime", QStringLiteral("First Time (ms):"));
    spinRow(*repeatForm, repeat, "se_KeyboardRepeatTime", QStringLiteral("Repeat Time (ms)."));
    right->addWidget(repeat);
    right->addWidget(checkBox(p, "KeyboardClick", QStringLiteral("Click")));
    right->addWidget(checkBox(p, "KeyboardLock", QStringLiteral("Lock")));
    right->addWidget(checkBox(p, "KeyboardNoDecoder", QStringLiteral("Decoder")));
    right->addWidget(checkBox(p, "KeyboardAlphaMode", QStringLiteral("Alpha Mode")));
    right->addStretch();
    top->addLayout(right);
    layout->addLayout(top);
    auto* tables = new QFormLayout;
    editRow(*tables, p, "ed_KeyTable", QStringLiteral("Key Table:"), 64);
    editRow(*tables, p, "ed_ShiftTable", QStringLiteral("Shift Table:"), 64);
    // 64 × 8 = 512 pixels minimum width for both tables, matching their 64-character limit, so a
    // full table stays readable.
    for (const char* name : { "ed_KeyTable", "ed_ShiftTable" })
        p->findChild<QLineEdit*>(QString::fromLatin1(name))->setMinimumWidth(64 * 8);
    layout->addLayout(tables);
    layout->addStretch();
    return p;
}

QWidget* Tfm_Config30::soundPage()
{
    QWidget* p = page(pages_, "ts_Sound", QStringLiteral("Sound"));
    auto* form = new QFormLayout(p);
    blockHeader(*form, p, "lb_SoundID", "SoundID", "lb_SoundSize", "SoundSize");
    spinRow(*form, p, "se_SoundVolume", QStringLiteral("Volume :"));
    return p;
}

QWidget* Tfm_Config30::displayPage()
{
    QWidget* p = page(pages_, "ts_Display", QStringLiteral("Display"));
    auto* layout = new QHBoxLayout(p);
    auto* form = new QFormLayout;
    blockHeader(*form, p, "lb_DisplayID", "DisplayID", "lb_DisplaySize", "DisplaySize");
    spinRow(*form, p, "se_DisplayContrast", QStringLiteral("Contrast :"));
    form->addRow(checkBox(p, "DisplayLight", QStringLiteral("Light on")));
    layout->addLayout(form);
    QGroupBox* type = groupBox(p, "gb_DisplayType", QStringLiteral("Type:"));
    auto* typeForm = new QFormLayout(type);
    typeForm->addRow(checkBox(type, "DisplayMirror", QStringLiteral("Mirror")));
    typeForm->addRow(checkBox(type, "DisplayRotate", QStringLiteral("Rotate")));
    typeForm->addRow(checkBox(type, "DisplayLCDBias", QStringLiteral("LCD Bais")));
    spinRow(*typeForm, type, "se_DisplayContrastBias", QStringLiteral("Contrast bias :"));
    typeForm->addRow(checkBox(type, "DisplayReverse", QStringLiteral("Reverse")));
    spinRow(*typeForm, type, "se_DisplayColPixel", QStringLiteral("Col Pixel :"));
    spinRow(*typeForm, type, "se_DisplayRowPixel", QStringLiteral("Row Pixel :"));
    layout->addWidget(type);
    return p;
}

namespace {

// Finds a line edit anywhere below window by object name. It returns null if no edit has that
// name, so the names used must match the ones given to editRow.
QLineEdit* edit(QWidget& window, const char* name)
{
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

} // namespace

void Tfm_Config30::connectReactions()
{
    QLineEdit* serial = edit(*this, "ed_DevSerNo");
    // textEdited fires only for the user's typing, not for setText, so filling the form from
    // showForm does not count as typing a serial number.
    connect(serial, &QLineEdit::textEdited, this, [this] { model_.SerialNumberTyped(); });
    // Return jumps to the device name. Leaving the serial field, by Return or by focus change,
    // also runs serialNumberLeft through editingFinished.
    connect(serial, &QLineEdit::returnPressed, this, [this] { edit(*this, "ed_DevName")->setFocus(); });
    connect(serial, &QLineEdit::editingFinished, this, [this] { serialNumberLeft(); });
    // Only these two edits get the filter. The eventFilter below checks their object names to tell
    // them apart.
    edit(*this, "ed_DevName")->installEventFilter(this);
    edit(*this, "ed_KeyTable")->installEventFilter(this);
}

// Alt+Shift with the left button on the device name opens the serial number for a new one; the
// right button on the key table shows the key codes.
bool Tfm_Config30::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    if (watched->objectName() == QLatin1String("ed_DevName") && press->button() == Qt::LeftButton
        && (press->modifiers() & Qt::AltModifier) && (press->modifiers() & Qt::ShiftModifier)) {
        // The edits are read before the model acts and shown again after it, so the model sees the
        // current typing and the window shows what the model changed.
        readForm(*this, model_.form());
        // Returning false below passes the press on, so the edit still handles the click normally.
        model_.DevNameAltShiftPressed();
        showForm(*this, model_.form());
    } else if (watched->objectName() == QLatin1String("ed_KeyTable") && press->button() == Qt::RightButton) {
        // The right press is consumed: the edit never receives it.
        showKeyCodes();
        return true;
    }
    return false;
}

void Tfm_Config30::showKeyCodes()
{
    // Takes the texts straight from the edits, not from the model, so the viewer shows what is
    // typed even before OK.
    const auto text = [this](const char* name) { return edit(*this, name)->text().toStdString(); };
    TKeyCodeDlg viewer(this);
    viewer.SetValues(text("ed_RepeatMask"), text("ed_ProtectMask"), text("ed_ShiftTable"), text("ed_KeyTable"),
        text("ed_OnRow"), text("ed_OnMask"), text("ed_KeyMask"));
    // The viewer runs modally and blocks until it is closed; nothing it does is written back into
    // the form.
    viewer.exec();
}

void Tfm_Config30::serialNumberLeft()
{
    readForm(*this, model_.form());
    // For example, with today returning a fixed day number in a test, SerialNumberLeft always gets
    // that same day, whatever the real date is.
    model_.SerialNumberLeft(today());
    showForm(*this, model_.form());
}

void Tfm_Config30::showEvent(QShowEvent* event)
{
    // The pages are filled before the base class shows the window, so the first paint already
    // shows the model's values.
    FormShow();
    QDialog::showEvent(event);
}

void Tfm_Config30::FormShow()
{
    model_.FormShow();
    showForm(*this, model_.form());
}

} // namespace talvix
