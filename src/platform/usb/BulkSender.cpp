/*
 * Writes chunks to a bulk OUT endpoint: write copies each chunk into a transfer of its own and
 * adds it to bytesInFlight_. Completions on libusb's event thread subtract it again, record
 * failure_ or lost_ and wake writers through changed_. cancel drops what is queued, and stop
 * drains the rest and must return before destruction.
 */
#include "platform/usb/BulkSender.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/usb/LibusbStatus.h"

namespace talvix {

namespace {
// A device that takes nothing for this long is taken for stuck: the write fails.
constexpr unsigned StuckMs = 2000;
} // namespace

BulkSender::BulkSender(libusb_device_handle* handle, std::uint8_t endpoint)
    : handle_(handle)
    , endpoint_(endpoint)
{ }

UsbStatus BulkSender::write(std::string_view data, std::chrono::milliseconds timeout, std::uint32_t& taken)
{
    // taken stays 0 on every path that queues nothing; empty data succeeds even for a lost device.
    taken = 0;
    if (data.empty())
        return usbstatus::Success;
    // Data is cut to Capacity and the caller resends the rest by taken; for example, 5000 bytes
    // queue 4096.
    const std::size_t size = std::min(data.size(), Capacity);
    std::unique_lock lock(mutex_);
    // For example, with 3000 bytes in flight a write of 2000 waits until at most 2096 remain; a
    // loss or pending failure also ends the wait.
    const auto room = [&] { return lost_ || failure_ != usbstatus::Success || bytesInFlight_ + size <= Capacity; };
    if (!changed_.wait_for(lock, timeout, room))
        return usbstatus::TimedOut;
    if (lost_)
        return usbstatus::DeviceGone;
    // A pending failure is returned to one write only and cleared; that write queues nothing.
    if (failure_ != usbstatus::Success)
        return std::exchange(failure_, usbstatus::Success);
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    auto* buffer = new unsigned char[size];
    std::memcpy(buffer, data.data(), size);
    // A transfer the device has not taken within StuckMs completes as TIMED_OUT, which becomes the
    // failure of the next write.
    libusb_fill_bulk_transfer(transfer, handle_, endpoint_, buffer, static_cast<int>(size), &completed, this, StuckMs);
    transfer->flags = LIBUSB_TRANSFER_FREE_BUFFER | LIBUSB_TRANSFER_FREE_TRANSFER;
    const int result = libusb_submit_transfer(transfer);
    if (result != 0) {
        libusb_free_transfer(transfer);
        // Only NO_DEVICE marks the device lost; other submission errors are returned for this
        // write alone.
        lost_ = result == LIBUSB_ERROR_NO_DEVICE;
        return statusOfLibusb(result);
    }
    inFlight_.insert(transfer);
    bytesInFlight_ += size;
    taken = static_cast<std::uint32_t>(size);
    return usbstatus::Success;
}

void LIBUSB_CALL BulkSender::completed(libusb_transfer* transfer)
{
    static_cast<BulkSender*>(transfer->user_data)->onCompleted(transfer);
}

void BulkSender::onCompleted(libusb_transfer* transfer)
{
    {
        std::lock_guard lock(mutex_);
        inFlight_.erase(transfer);
        // length is the size submitted, not what was transferred, so this subtracts exactly what
        // write added.
        bytesInFlight_ -= static_cast<std::size_t>(transfer->length);
        switch (transfer->status) {
        case LIBUSB_TRANSFER_COMPLETED:
        // A cancelled transfer was dropped on request and is not reported as a failure.
        case LIBUSB_TRANSFER_CANCELLED:
            break;
        case LIBUSB_TRANSFER_NO_DEVICE:
            lost_ = true;
            break;
        case LIBUSB_TRANSFER_TIMED_OUT:
            failure_ = usbstatus::TimedOut;
            break;
        default:
            failure_ = usbstatus::IoError;
            break;
        }
    }
    // The transfer frees itself and its buffer after this callback.
    changed_.notify_all();
}

void BulkSender::cancel()
{
    std::lock_guard lock(mutex_);
    // Cancelled transfers still come back through onCompleted, which releases their room and wakes
    // writers.
    for (libusb_transfer* transfer : inFlight_)
        libusb_cancel_transfer(transfer);
}

void BulkSender::stop(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // With a lost device nothing more will drain, so the wait ends at once; otherwise transfers
    // get up to timeout to finish.
    changed_.wait_for(lock, timeout, [this] { return inFlight_.empty() || lost_; });
    for (libusb_transfer* transfer : inFlight_)
        libusb_cancel_transfer(transfer);
    // This wait has no limit, so no completion can reach this object after stop returns.
    changed_.wait(lock, [this] { return inFlight_.empty(); });
}

} // namespace talvix
