/*
 * Asks for a replacement serial port in a throwaway modal dialog. Each number becomes an item
 * "COMn" with the number stored as its item data, and the chosen item's data is returned. Cancel,
 * closing the window or having no item selected all yield nothing.
 */
#include "port/ui/QtSelectPortDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvix {

QtSelectPortDialog::QtSelectPortDialog(std::function<QWidget*()> parent)
    : parent_(std::move(parent))
{ }

std::optional<std::uint16_t> QtSelectPortDialog::selectPort(const std::vector<std::uint16_t>& availablePorts)
{
    QDialog dialog(parent_());
    dialog.setWindowTitle("Select Port");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("The configured serial port is not valid.", &dialog));
    layout->addWidget(new QLabel("Please choose another port.", &dialog));
    auto* ports = new QComboBox(&dialog);
    ports->setAccessibleName("Port");
    for (const std::uint16_t number : availablePorts)
        ports->addItem(QString("COM%1").arg(number), number);
    layout->addWidget(ports);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    // Without a port to choose, OK could only answer nothing: Cancel is the one way out.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!availablePorts.empty());
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // currentIndex is -1 only when the list is empty, so this guard covers the empty list too.
    if (dialog.exec() != QDialog::Accepted || ports->currentIndex() < 0)
        return std::nullopt;
    // Every value came in as a uint16_t, so the narrowing keeps it unchanged.
    return static_cast<std::uint16_t>(ports->currentData().toUInt());
}

} // namespace talvix
