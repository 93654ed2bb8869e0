/*
 * Opens a tty without blocking, takes it exclusively and applies the stored line and modem
 * settings. It then watches the descriptor on the event loop and forwards readiness to the
 * handlers in events(). A write that is short or refused turns on the one-shot write watch. End of
 * file or a vanished-device error marks the device gone. Settings given while closed are kept for
 * the next open.
 */
#include "port/SerialDevice.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "port/SerialLine.h"

namespace talvix {

namespace {

const char* const noSuchPort = "ie_BadId - Specified comport doesn't exist";
const char* const portHeld = "ie_Open - device already open";

bool deviceVanished(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

} // namespace

SerialDevice::SerialDevice(EventLoop& loop, std::string path, LineSettings line, bool dtr, bool rts)
    : loop_(loop)
    , path_(std::move(path))
    , line_(line)
    , dtr_(dtr)
    , rts_(rts)
{ }

SerialDevice::~SerialDevice()
{
    close();
}

void SerialDevice::open()
{
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, so the checks below see the errno of the open itself.
        const int error = errno;
        if (error == EBUSY)
            throw PortError(-2008, portHeld);
        if (error == EACCES || error == EPERM)
            throw PortError(-2001, std::string(noSuchPort) + ": " + permissionHint(path_));
        throw PortError(-2001, noSuchPort);
    }
    termios attributes {};
    // A device without terminal attributes is not a tty and is reported as missing.
    if (::tcgetattr(fd, &attributes) != 0) {
        ::close(fd);
        throw PortError(-2001, noSuchPort);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw PortError(-2008, portHeld);
    }
    ::ioctl(fd, TIOCEXCL);
    // Set before applyLine, which works on fd_; on failure close() undoes the open.
    fd_ = fd;
    gone_ = false;
    if (!applyLine(line_)) {
        close();
        throw PortError(-2001, std::string(noSuchPort) + ": line settings not supported");
    }
    // Applies the DTR and RTS given to the constructor or to an earlier setModemLines.
    setModemLines(dtr_, rts_);
    readWatch_ = loop_.watchFd(fd_, FdEvent::Read, [this] {
        if (events().readable)
            events().readable();
    });
    readWatch_->setEnabled(reading_);
    writeWatch_ = loop_.watchFd(fd_, FdEvent::Write, [this] {
        // One-shot: a write that could not finish turns it on, and it turns itself off before
        // writable is reported.
        writeWatch_->setEnabled(false);
        if (events().writable)
            events().writable();
    });
    writeWatch_->setEnabled(false);
}

void SerialDevice::close()
{
    // The watches go before the descriptor is closed, so none is left watching a closed
    // descriptor.
    readWatch_.reset();
    writeWatch_.reset();
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
}

bool SerialDevice::applyLine(const LineSettings& line)
{
    termios t {};
    return ::tcgetattr(fd_, &t) == 0 && setLineAttributes(t, line) && ::tcsetattr(fd_, TCSANOW, &t) == 0;
}

void SerialDevice::setLineSettings(const LineSettings& line)
{
    // While closed, the settings are kept for the next open; while open, they replace the stored
    // ones only when the device accepts them.
    if (fd_ < 0 || applyLine(line))
        line_ = line;
}

void SerialDevice::setModemLines(bool dtr, bool rts)
{
    dtr_ = dtr;
    rts_ = rts;
    if (fd_ < 0)
        return;
    // Pseudo-terminals and some adapters have no modem lines: their refusal is no error.
    int bits = TIOCM_DTR;
    ::ioctl(fd_, dtr ? TIOCMBIS : TIOCMBIC, &bits);
    bits = TIOCM_RTS;
    ::ioctl(fd_, rts ? TIOCMBIS : TIOCMBIC, &bits);
}

std::size_t SerialDevice::write(std::string_view bytes)
{
    if (fd_ < 0 || gone_)
        return 0;
    ssize_t n;
    do {
        n = ::write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    // EAGAIN means the output queue is full, so the write watch reports when writing can go on;
    // any other error is reported as -3004.
    if (n < 0) {
        if (deviceVanished(errno))
            gone();
        else if (errno == EAGAIN)
            writeWatch_->setEnabled(true);
        else if (events().error)
            events().error(-3004);
        return 0;
    }
    // For example, 100 bytes offered and 60 taken returns 60 and arms the watch for when there is
    // room again.
    if (static_cast<std::size_t>(n) < bytes.size())
        writeWatch_->setEnabled(true);
    return static_cast<std::size_t>(n);
}

std::size_t SerialDevice::read(char* buffer, std::size_t capacity)
{
    // A capacity of 0 is refused here because read() would then return 0, which is taken below as
    // end of file.
    if (fd_ < 0 || gone_ || capacity == 0)
        return 0;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, capacity);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        return static_cast<std::size_t>(n);
    // EAGAIN and other errors return 0 without marking the device gone.
    if (n == 0 || deviceVanished(errno))
        gone();
    return 0;
}

void SerialDevice::gone()
{
    // The watches stay (a watch must not be destroyed inside its own callback), but are off.
    gone_ = true;
    readWatch_->setEnabled(false);
    writeWatch_->setEnabled(false);
    if (events().lost)
        events().lost(-2001);
}

void SerialDevice::setReading(bool enabled)
{
    reading_ = enabled;
    if (readWatch_ && !gone_)
        readWatch_->setEnabled(enabled);
}

std::size_t SerialDevice::pendingOutput() const
{
    int queued = 0;
    // TIOCOUTQ gives the bytes still in the driver's output queue; any failure counts as empty.
    if (fd_ < 0 || gone_ || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<std::size_t>(queued);
}

void SerialDevice::discardOutput()
{
    if (fd_ >= 0 && !gone_)
        ::tcflush(fd_, TCOFLUSH);
}

SerialDevice::Presence SerialDevice::probe(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY)
            return Presence::Busy;
        return errno == EACCES || errno == EPERM ? Presence::Denied : Presence::Missing;
    }
    termios t {};
    Presence presence = Presence::Missing;
    // The non-blocking flock fails while another open of the device holds the lock, our own
    // included, so such a port counts as Busy; the close releases this test lock.
    if (::tcgetattr(fd, &t) == 0)
        presence = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? Presence::Available : Presence::Busy;
    ::close(fd);
    return presence;
}

std::string SerialDevice::accessGroup(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return {};
    const group* g = ::getgrgid(st.st_gid);
    // Without a group entry the numeric id is returned; a path that cannot be stat'ed gives an
    // empty string.
    return g ? g->gr_name : std::to_string(st.st_gid);
}

std::string SerialDevice::permissionHint(const std::string& path)
{
    return "no permission for " + path + "; the user must be in group \"" + accessGroup(path) + "\"";
}

} // namespace talvix
