#pragma once
// The configurator's window: the device list, the identity fields, the device type and the
// Program button over the window's logic (UsbConfigurator), which it renders after every change.
// Only the user's own edits reach the logic (textEdited, clicked, activated), never the texts the
// window sets itself. A marked field is yellow. Messages are shown without blocking, so nothing
// the devices do waits for the user to read them.

#include <QMainWindow>

#include <memory>

#include "usbconfig/UsbConfigurator.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace talvix {

class TfmMain final : public QMainWindow, private UsbConfiguratorView {
    Q_OBJECT
public:
    TfmMain(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, KvUsbConfigSettings settings,
        QWidget* parent = nullptr);
    ~TfmMain() override;

    UsbConfigurator& logic() { return *logic_; }
    // The field widget of a field (a line edit, the product's editable combo box or the
    // self-powered check box).
    QWidget* fieldWidget(IdentityField field) const;

    QComboBox* cbDevList;
    QLineEdit* edSerialNo;
    QLineEdit* edVid;
    QLineEdit* edPid;
    QComboBox* cbProduct;
    QLineEdit* edVersion;
    QLineEdit* edMaxPower;
    QCheckBox* cbSelfPowered;
    QGroupBox* rgType;
    QPushButton* bnProgram;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void changed() override;
    void ShowMessage(const std::string& text) override;
    void connectField(QLineEdit* edit, IdentityField field);

    QButtonGroup* rgTypeItems_;
    std::unique_ptr<UsbConfigurator> logic_;
};

} // namespace talvix
