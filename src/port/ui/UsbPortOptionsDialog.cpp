/*
 * Builds the USB Port Options window: three baud items, OK and Cancel, with no search and no
 * network fields. Unlike the COM dialog it has no render loop. A click writes the index straight
 * into the state, and Execute pushes the state's index into the radio group once before exec. The
 * outcome is exec's own result.
 */
#include "port/ui/UsbPortOptionsDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/TextCatalogue.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/RadioGroup.h"
#include "shell/ui/TextEditHook.h"

namespace talvix {

UsbPortOptionsDialog::UsbPortOptionsDialog(
    std::function<std::string()> languageFile, MessageDialogs& messages, QWidget* parent)
    : QDialog(parent)
    , languageFile_(std::move(languageFile))
{
    setObjectName("Tfm_dlgUsbPort");
    setWindowTitle("USB Port Options");
    lb_CODevice = new RadioGroup("lb_CODevice", "&Device Type:",
        { "9600 Baud ( Tarn, Orb, Velo80 )", "19200 Baud ( Fennic, Marlow, Velo800 )", "38400 Baud ( Fennic, Marlow)" },
        this);
    lb_COOK = new QPushButton("OK", this);
    lb_COOK->setObjectName("lb_COOK");
    lb_COOK->setDefault(true);
    lb_COCancel = new QPushButton("Cancel", this);
    lb_COCancel->setObjectName("lb_COCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(lb_COOK);
    buttons->addWidget(lb_COCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lb_CODevice);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Written directly, so after Cancel the state still holds the last clicked index. Callers read
    // it only after OK.
    connect(lb_CODevice, &RadioGroup::itemClicked, this, [this](int index) { state_.lb_CODeviceIndex = index; });
    connect(lb_COOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(lb_COCancel, &QPushButton::clicked, this, &QDialog::reject);
    new TextEditHook(
        *this, [this] { return languageFile_(); }, messages, TextEditKeys::PortDialogKeys);
}

bool UsbPortOptionsDialog::Execute()
{
    // Translation runs first, then the selection, at every showing.
    ChangeLanguage(*this, languageFile_(), LabelSection);
    lb_CODevice->setItemIndex(state_.lb_CODeviceIndex);
    // Escape and the close button also count as not accepted.
    return exec() == QDialog::Accepted;
}

} // namespace talvix
