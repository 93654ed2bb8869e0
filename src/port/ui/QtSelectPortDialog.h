#pragma once
// The "Select Port" question of a serial port opened without a port number, as a modal dialog:
// two fixed lines, the available ports as "COM%d" with the first selected, OK and Cancel.

#include <functional>

#include "port/SelectPortDialog.h"

class QWidget;

namespace talvix {

class QtSelectPortDialog final : public SelectPortDialog {
public:
    // parent: the window the dialog is centred on; may give null.
    explicit QtSelectPortDialog(std::function<QWidget*()> parent = [] { return nullptr; });

    std::optional<std::uint16_t> selectPort(const std::vector<std::uint16_t>& availablePorts) override;

private:
    std::function<QWidget*()> parent_;
};

} // namespace talvix
