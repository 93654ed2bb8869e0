/*
 * Keeps TransferCount bulk IN transfers circulating on one endpoint. Each completion on libusb's
 * event thread moves bytes into bytes_ under mutex_ and resubmits, while readers take from bytes_
 * on their own threads. changed_ wakes stop and waitForBytes, and notify_ tells an outside reader.
 * The required order is construction, start, use, then stop before destruction.
 */
#include "platform/usb/BulkReceiver.h"

#include <algorithm>
#include <utility>

namespace talvix {

namespace {
// Two transfers let the endpoint keep one posted while the other's completion is handled and
// resubmitted.
constexpr int TransferCount = 2;
constexpr int TransferSize = 4096;
// A device whose transfers fail this often in a row is taken for lost rather than retried.
constexpr int FailuresToGiveUp = 3;
} // namespace

BulkReceiver::BulkReceiver(libusb_device_handle* handle, std::uint8_t endpoint)
{
    for (int i = 0; i < TransferCount; ++i) {
        // Each transfer reads into its own buffer; the inner vectors keep their storage when the
        // outer vector grows, so the pointers given to libusb stay valid. A timeout of 0 means no
        // time limit.
        buffers_.emplace_back(TransferSize);
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        libusb_fill_bulk_transfer(
            transfer, handle, endpoint, buffers_.back().data(), TransferSize, &completed, this, 0);
        transfers_.push_back(transfer);
    }
}

BulkReceiver::~BulkReceiver()
{
    for (libusb_transfer* transfer : transfers_)
        libusb_free_transfer(transfer);
}

int BulkReceiver::start()
{
    int failure = 0;
    std::lock_guard lock(mutex_);
    for (libusb_transfer* transfer : transfers_) {
        const int result = libusb_submit_transfer(transfer);
        if (result == 0)
            ++inFlight_;
        else
            failure = result;
    }
    // 0 when at least one went out. For example, if the first submission fails and the second
    // succeeds, the result is 0 with inFlight_ 1; only when all fail is the last error returned.
    return inFlight_ > 0 ? 0 : failure;
}

void BulkReceiver::stop()
{
    std::unique_lock lock(mutex_);
    // stopping_ is set first so completions stop resubmitting. The wait depends on completions
    // delivered by libusb's event thread, so a call from that thread would block forever.
    stopping_ = true;
    for (libusb_transfer* transfer : transfers_)
        libusb_cancel_transfer(transfer);
    changed_.wait(lock, [this] { return inFlight_ == 0; });
}

void LIBUSB_CALL BulkReceiver::completed(libusb_transfer* transfer)
{
    static_cast<BulkReceiver*>(transfer->user_data)->onCompleted(transfer);
}

void BulkReceiver::onCompleted(libusb_transfer* transfer)
{
    {
        std::lock_guard lock(mutex_);
        if (transfer->status == LIBUSB_TRANSFER_COMPLETED) {
            failuresInRow_ = 0;
            // For example, with 65000 bytes held, room is 536; a completion of 1000 bytes appends
            // 536 and sets the overrun.
            const std::size_t room = Capacity - bytes_.size();
            const std::size_t length = static_cast<std::size_t>(transfer->actual_length);
            if (length > room)
                overrun_ = true;
            bytes_.append(reinterpret_cast<const char*>(transfer->buffer), std::min(length, room));
        } else if (transfer->status == LIBUSB_TRANSFER_NO_DEVICE || ++failuresInRow_ >= FailuresToGiveUp) {
            lost_ = true;
        }
        // A transfer leaves the in-flight count when stopping, lost or cancelled, or when its
        // resubmission fails.
        if (stopping_ || lost_ || transfer->status == LIBUSB_TRANSFER_CANCELLED
            || libusb_submit_transfer(transfer) != 0)
            --inFlight_;
        // When the last transfer drops out while not stopping, nothing more can arrive, so the
        // device counts as lost.
        if (inFlight_ == 0 && !stopping_)
            lost_ = true;
    }
    // Both run after the lock is released, so the notifier may call take or waiting on this
    // receiver.
    changed_.notify_all();
    notify();
}

void BulkReceiver::notify()
{
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        // The notifier is copied under the lock and called outside it, so a concurrent setNotifier
        // cannot replace it during the call.
        notify = notify_;
    }
    if (notify)
        notify();
}

std::size_t BulkReceiver::waiting() const
{
    std::lock_guard lock(mutex_);
    return bytes_.size();
}

bool BulkReceiver::takeOverrun()
{
    std::lock_guard lock(mutex_);
    return std::exchange(overrun_, false);
}

bool BulkReceiver::lost() const
{
    std::lock_guard lock(mutex_);
    return lost_;
}

std::string BulkReceiver::take(std::size_t max)
{
    std::lock_guard lock(mutex_);
    // A max beyond the held bytes takes them all; a max of 0 takes nothing.
    std::string taken = bytes_.substr(0, max);
    bytes_.erase(0, taken.size());
    return taken;
}

bool BulkReceiver::waitForBytes(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // A lost device with an empty buffer ends the wait at once and returns false, the same answer
    // as a timeout.
    return changed_.wait_for(lock, timeout, [this] { return !bytes_.empty() || lost_; }) && !bytes_.empty();
}

void BulkReceiver::clear()
{
    std::lock_guard lock(mutex_);
    // Only bytes and the overrun are dropped; a lost device stays lost.
    bytes_.clear();
    overrun_ = false;
}

void BulkReceiver::setNotifier(std::function<void()> notify)
{
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

} // namespace talvix
