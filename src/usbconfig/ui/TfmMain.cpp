/*
 * Builds the Qt form and creates the logic with itself as the view. Only signals that come from
 * the user (activated, textEdited, clicked, idClicked) are forwarded to the logic. changed()
 * copies the logic's controls() into the widgets, with each widget's signals blocked and only
 * values that differ written, so rendering never feeds back into the logic. Messages open as
 * non-modal boxes that delete themselves when dismissed.
 */
#include "usbconfig/ui/TfmMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace talvix {

namespace {

// Sets the object name and returns the same pointer, so a widget is created and named in one
// expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// The change mark: yellow while marked, the window's own colour otherwise.
void showMark(QWidget* widget, bool marked)
{
    // The selector is the widget's own class name, so a marked line edit gets "QLineEdit {
    // background-color: yellow; }"; an empty sheet restores the default look.
    const QString sheet
        = marked ? QString("%1 { background-color: yellow; }").arg(widget->metaObject()->className()) : QString();
    // Skips setting an identical sheet, so repeated changed() calls do not restyle widgets whose
    // mark stayed the same.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void showText(QLineEdit* edit, const std::string& value)
{
    // setText resets the cursor and the undo history, so writing an unchanged text while the user
    // types would move their cursor to the end.
    if (edit->text() != text(value))
        edit->setText(text(value));
}

} // namespace

TfmMain::TfmMain(
    EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, KvUsbConfigSettings settings, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("TfmMain");
    setWindowTitle(UsbConfigurator::Caption);
    auto* central = new QWidget(this);
    cbDevList = named(new QComboBox(central), "cbDevList");
    // Qt shows this text while the current index is -1, which is cbDevListIndex's value when no
    // device is selected.
    cbDevList->setPlaceholderText(UsbConfigurator::EmptyDeviceListText);
    cbDevList->setMinimumWidth(360);
    edSerialNo = named(new QLineEdit(central), "edSerialNo");
    edVid = named(new QLineEdit(central), "edVid");
    edPid = named(new QLineEdit(central), "edPid");
    cbProduct = named(new QComboBox(central), "cbProduct");
    cbProduct->setEditable(true);
    // Typed text is not added as an item, so the list keeps only the supported products and a
    // typed value lives only in the line edit.
    cbProduct->setInsertPolicy(QComboBox::NoInsert);
    edVersion = named(new QLineEdit(central), "edVersion");
    edMaxPower = named(new QLineEdit(central), "edMaxPower");
    cbSelfPowered = named(new QCheckBox(central), "cbSelfPowered");
    for (QLineEdit* number : { edVid, edPid, edVersion, edMaxPower })
        number->setMaximumWidth(80);

    rgType = named(new QGroupBox("Device Type:", central), "rgType");
    rgTypeItems_ = new QButtonGroup(this);
    auto* typeLayout = new QVBoxLayout(rgType);
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(UsbConfigurator::TypeItems[i], rgType);
        // The button ids 0 and 1 are the rgTypeIndex values and follow the order of TypeItems.
        rgTypeItems_->addButton(item, i);
        typeLayout->addWidget(item);
    }
    bnProgram = named(new QPushButton("Program", central), "bnProgram");

    auto* fields = new QFormLayout;
    fields->addRow("Serial-No.:", edSerialNo);
    fields->addRow("VID:", edVid);
    fields->addRow("PID:", edPid);
    fields->addRow("Product:", cbProduct);
    fields->addRow("Version:", edVersion);
    fields->addRow("Max Power:", edMaxPower);
    fields->addRow("Self-powered:", cbSelfPowered);
    auto* side = new QVBoxLayout;
    side->addWidget(rgType);
    side->addStretch();
    side->addWidget(bnProgram);
    auto* row = new QHBoxLayout;
    row->addLayout(fields, 1);
    row->addSpacing(12);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(cbDevList);
    layout->addSpacing(6);
    layout->addLayout(row);
    setCentralWidget(central);
    // Two panels the program never fills.
    for (int i = 0; i < 2; ++i)
        statusBar()->addWidget(new QLabel(statusBar()), 1);

    // The view base is private, so the window passes itself to the logic through an explicit cast
    // to that base.
    logic_ = std::make_unique<UsbConfigurator>(
        loop, library, watch, std::move(settings), static_cast<UsbConfiguratorView&>(*this));
    // The product list is filled once here; changed() never refreshes these items.
    for (const std::string& product : logic_->controls().cbProductItems)
        cbProduct->addItem(text(product));

    connect(cbDevList, &QComboBox::activated, this, [this](int index) { logic_->cbDevListChange(index); });
    connectField(edSerialNo, IdentityField::SerialNo);
    connectField(edVid, IdentityField::Vid);
    connectField(edPid, IdentityField::Pid);
    connectField(edVersion, IdentityField::Version);
    connectField(edMaxPower, IdentityField::MaxPower);
    connectField(cbProduct->lineEdit(), IdentityField::Product);
    // Picking an entry from the popup sets the line edit's text without textEdited, so the choice
    // is forwarded separately.
    connect(cbProduct, &QComboBox::textActivated, this,
        [this](const QString& chosen) { logic_->FieldEdited(IdentityField::Product, chosen.toStdString()); });
    // clicked comes only from the user; the setChecked calls in changed() do not emit it.
    connect(cbSelfPowered, &QCheckBox::clicked, this, [this](bool checked) { logic_->cbSelfPoweredClick(checked); });
    connect(rgTypeItems_, &QButtonGroup::idClicked, this, [this](int index) { logic_->rgTypeClick(index); });
    connect(bnProgram, &QPushButton::clicked, this, [this] { logic_->bnProgramClick(); });
    // First rendering of the logic's initial state: all fields disabled and the device list empty.
    changed();
}

TfmMain::~TfmMain()
{
    // Ends the logic in the body, while the window and all its child widgets still exist.
    logic_.reset();
}

void TfmMain::connectField(QLineEdit* edit, IdentityField field)
{
    // textEdited fires on typing only, never on the setText calls in changed().
    connect(edit, &QLineEdit::textEdited, this,
        [this, field](const QString& edited) { logic_->FieldEdited(field, edited.toStdString()); });
}

QWidget* TfmMain::fieldWidget(IdentityField field) const
{
    switch (field) {
    case IdentityField::Vid:
        return edVid;
    case IdentityField::Pid:
        return edPid;
    case IdentityField::Version:
        return edVersion;
    case IdentityField::SerialNo:
        return edSerialNo;
    case IdentityField::Product:
        // Enabling and the mark colour apply to the whole combo box; changed() writes its text
        // into the combo's line edit.
        return cbProduct;
    case IdentityField::MaxPower:
        return edMaxPower;
    case IdentityField::SelfPowered:
        return cbSelfPowered;
    }
    return nullptr;
}

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs after the base class has handled the show.
    logic_->FormShow();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    logic_->FormClose();
    QMainWindow::closeEvent(event);
}

void TfmMain::changed()
{
    const TfmMainControls& c = logic_->controls();
    {
        const QSignalBlocker blocker(cbDevList);
        QStringList items;
        for (const std::string& id : c.cbDevListItems)
            items << text(id);
        QStringList shown;
        for (int i = 0; i < cbDevList->count(); ++i)
            shown << cbDevList->itemText(i);
        // Rebuilding clears the list and its selection, so the items are replaced only when the
        // texts differ.
        if (shown != items) {
            cbDevList->clear();
            cbDevList->addItems(items);
        }
        cbDevList->setCurrentIndex(c.cbDevListIndex);
    }
    const bool values = logic_->valueFieldsEnabled();
    for (IdentityField field : AllIdentityFields) {
        QWidget* widget = fieldWidget(field);
        const QSignalBlocker blocker(widget);
        widget->setEnabled(values);
        // The check box has no text, so it takes its checked state and mark here and skips the
        // text path.
        if (field == IdentityField::SelfPowered) {
            cbSelfPowered->setChecked(c.cbSelfPowered.Checked);
            showMark(widget, c.cbSelfPowered.Marked);
            continue;
        }
        const TextField& shown = logic_->textField(field);
        showText(
            field == IdentityField::Product ? cbProduct->lineEdit() : qobject_cast<QLineEdit*>(widget), shown.Text);
        showMark(widget, shown.Marked);
    }
    rgType->setEnabled(logic_->rgTypeEnabled());
    // An exclusive group cannot show "none chosen" otherwise.
    rgTypeItems_->setExclusive(false);
    for (int i = 0; i < 2; ++i)
        rgTypeItems_->button(i)->setChecked(i == c.rgTypeIndex);
    // With exclusivity off, rgTypeIndex -1 leaves both buttons unchecked; index 1 unchecks VCOM
    // and checks Express.
    rgTypeItems_->setExclusive(true);
    bnProgram->setEnabled(c.bnProgramEnabled);
}

void TfmMain::ShowMessage(const std::string& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, "KvUSBConfig", text(message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal and returns at once, unlike exec(); several warnings can
    // be open together.
    box->open();
}

} // namespace talvix
