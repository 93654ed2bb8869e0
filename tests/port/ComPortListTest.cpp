// The COM port list of the port dialogs: present ports in number order with their paths and
// by-id names, a port in use marked, a port closed to the user listed with the group that
// grants access.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ProfileFile.h"
#include "port/ComPortList.h"
#include "support/TempDir.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Pseudo terminal pair standing in for a serial device. path is the slave's name, construction
// throws if openpty fails, and the destructor closes both ends.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty()
    {
        char name[256];
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path = name;
    }
    ~Pty()
    {
        ::close(slave);
        ::close(master);
    }
};

// Text lookup for displayText; the two message keys get fixed texts, with %s where the group name
// goes, and any other key gets its fallback.
std::string texts(const std::string& key, const std::string& fallback)
{
    return key == "msg_PortNoAccess" ? "no access, group %s" : key == "msg_PortInUse" ? "in use" : fallback;
}

class ComPortListTest : public ::testing::Test {
protected:
    // Maps COM1 to COM50 to a path in the temp folder that is never created, so only the ports a
    // test points at a pseudo terminal are present.
    ComPortListTest()
    {
        for (int n = 1; n <= 50; ++n)
            settings.writeString("ComPorts", "COM" + std::to_string(n), dir / "none");
    }
    TempDir dir;
    ProfileFile settings { dir / "Talvix5.ini" };
};

} // namespace

TEST_F(ComPortListTest, PresentPortsInOrderWithPathsAndByIdNames)
{
    Pty a, b;
    settings.writeString("ComPorts", "COM7", b.path);
    settings.writeString("ComPorts", "COM3", a.path);
    // COM7 was written before COM3, yet COM3 comes first: the list is in port number order, not in
    // the order written.
    const std::vector<ComPortEntry> ports = ListComPorts(ComPortNames(&settings));
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].name(), "COM3");
    EXPECT_EQ(ports[0].path, a.path);
    EXPECT_EQ(ports[1].name(), "COM7");
    EXPECT_EQ(ports[0].displayText(texts), "COM3  " + a.path);

    // Names under a by-id folder that lead to the device.
    std::filesystem::create_directories(dir / "by-id");
    std::filesystem::create_symlink(b.path, dir / "by-id/usb-Silicon_Labs_CP2102-if00-port0");
    // The details are keyed by the resolved device path, which is why the lookup resolves b.path
    // first.
    const auto details = ListSerialPortDetails(dir / "by-id");
    ASSERT_TRUE(details.count(ResolvedDevicePath(b.path)));
    ComPortEntry entry = ports[1];
    entry.details = details.at(ResolvedDevicePath(b.path));
    EXPECT_EQ(entry.displayText(texts), "COM7  " + b.path + "  usb-Silicon_Labs_CP2102-if00-port0");
}

TEST_F(ComPortListTest, APortInUseIsListedAndMarked)
{
    Pty a;
    settings.writeString("ComPorts", "COM2", a.path);
    const int held = ::open(a.path.c_str(), O_RDWR | O_NOCTTY);
    // The exclusive, non-blocking lock is held during the listing, so the port shows as Busy with
    // the "in use" text.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::vector<ComPortEntry> ports = ListComPorts(ComPortNames(&settings));
    ::close(held);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].presence, SerialDevice::Presence::Busy);
    EXPECT_EQ(ports[0].displayText(texts), "COM2  " + a.path + "  (in use)");
}

TEST_F(ComPortListTest, APortClosedToTheUserNamesTheGroupThatGrantsAccess)
{
    Pty a;
    settings.writeString("ComPorts", "COM4", a.path);
    ::chmod(a.path.c_str(), 0660);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "Talvix5.ini").c_str(), 0644);
    // Looked at as an unprivileged user, in a child process of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root the child drops to uid and gid 65534 and exits 3 if it cannot. Exit 0 means
        // listed as Denied and named with its group, 1 means listed without the group, and 2 means
        // not listed as closed.
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::vector<ComPortEntry> ports = ListComPorts(ComPortNames(&settings));
        const bool listed = ports.size() == 1 && ports[0].presence == SerialDevice::Presence::Denied;
        const bool named = listed && !ports[0].accessGroup.empty()
            && ports[0].displayText(texts).find("(no access, group " + ports[0].accessGroup + ")") != std::string::npos;
        ::_exit(named ? 0 : listed ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: listed without the group, 2: not listed as closed";
    // The hint names the device and the group that grants access to it.
    EXPECT_EQ(SerialDevice::permissionHint(a.path),
        "no permission for " + a.path + "; the user must be in group \"" + SerialDevice::accessGroup(a.path) + "\"");
}
