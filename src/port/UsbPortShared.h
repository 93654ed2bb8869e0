#pragma once
// What a USB port's receive thread and the loop thread share: the receive buffer and the XModem
// engine that works on it, and a cancel asked for on the loop thread, all under the port's one
// lock. The lock is never held across a hand-off to the loop thread.

#include <mutex>
#include <string>

#include "port/UsbXModem.h"

namespace talvix {

struct UsbPortShared {
    std::mutex lock;
    std::string RcvBuf;
    UsbXModem XModem;
    bool cancelRequested = false;
};

} // namespace talvix
