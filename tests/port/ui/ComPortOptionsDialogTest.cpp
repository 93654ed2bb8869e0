// "Com Port Options" on real widgets and real pseudo-terminals: the device search finds a
// simulated terminal on the third COM port at 38400 baud, under virtual time; the dialogs in
// German and English, and USB Port Options.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ProfileFile.h"
#include "platform/VirtualLoop.h"
#include "port/StandardDevices.h"
#include "port/ui/ComPortOptionsDialog.h"
#include "port/ui/QtPortDialogs.h"
#include "port/ui/UsbPortOptionsDialog.h"
#include "shell/TextCatalogue.h"
#include "shell/ui/RadioGroup.h"
#include "sim/SimTerminal.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;
using namespace std::chrono_literals;

namespace {

// The build supplies the directory through TALVIX_TEST_SOURCE_DIR, and the German and English
// language files are read from below it.
std::string sourceDir()
{
    return TALVIX_TEST_SOURCE_DIR;
}

// A pseudo-terminal whose master side is a simulated terminal working at one baud rate: what the
// station sends at another rate is noise to it. The slave stays open here, so its line settings
// are there to read and the line outlives the station closing it.
class PtyLine {
public:
    // Throws when no pseudo-terminal can be opened. Whatever the simulated terminal answers is
    // written to the master side, so the station reads it from the slave path. The watch calls
    // readMaster whenever the virtual loop finds the master readable.
    PtyLine(VirtualLoop& loop, int terminalBaud)
        : terminal_(loop)
        , terminalBaud_(terminalBaud)
    {
        char name[256];
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path_ = name;
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        // A failed write marks the test as failed instead of throwing out of the terminal's
        // callback.
        terminal_.setSend([this](const std::string& bytes) {
            if (::write(master_, bytes.data(), bytes.size()) < 0)
                ADD_FAILURE() << "terminal cannot write";
        });
        watch_ = loop.watchFd(master_, FdEvent::Read, [this] { readMaster(); });
    }
    // The watch is dropped first, so readMaster cannot run on a descriptor that is already closed.
    ~PtyLine()
    {
        watch_.reset();
        ::close(master_);
        ::close(slave_);
    }
    const std::string& path() const { return path_; }
    int master() const { return master_; }
    // Counts the commands the terminal has taken in. The search test uses it to prove that the
    // third line was really queried at its own rate.
    std::size_t requestsHeard() const { return terminal_.commands().size(); }

private:
    // Reads at most 512 bytes per wake-up and checks the output speed the station has set on the
    // slave at that moment. With terminalBaud_ 38400, a probe sent while the slave is at 115200
    // gives B115200, which is not B38400, so the bytes are dropped and the terminal stays silent.
    void readMaster()
    {
        char buffer[512];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        termios t {};
        ::tcgetattr(slave_, &t);
        // cfgetospeed returns a termios speed code, not a baud number, which is why the rate is
        // first turned into a code by speedCode.
        const bool sameRate = static_cast<int>(cfgetospeed(&t)) == speedCode(terminalBaud_);
        if (n > 0 && sameRate)
            terminal_.onBytes(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // Any rate other than the three listed maps to B115200, so for example 57600 would be compared
    // as 115200.
    static int speedCode(int baud)
    {
        switch (baud) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        default:
            return B115200;
        }
    }

    sim::SimTerminal terminal_;
    int terminalBaud_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::unique_ptr<FdWatch> watch_;
};

// Members are built in declaration order, so the loop exists before the three lines that register
// watches on it. Only the third line answers, and only at 38400. COM1 to COM3 are mapped to the
// pseudo-terminal paths.
class ComPortOptions : public WidgetTest {
protected:
    ComPortOptions()
    {
        settings.writeString("ComPorts", "COM1", first.path());
        settings.writeString("ComPorts", "COM2", second.path());
        settings.writeString("ComPorts", "COM3", third.path());
        // The fixed table's devices of this machine stay out of the search.
        for (int n = 4; n <= 50; ++n)
            settings.writeString("ComPorts", "COM" + std::to_string(n), dir / "none");
    }

    // The text lookup reads the lng field each time it is called. Assigning lng before the dialog
    // is built therefore switches its language. The port names are copied into the listing lambda.
    PortDialogServices services()
    {
        const ComPortNames names(&settings);
        return { loop, [names] { return ListComPorts(names); }, standardPortDevices(loop, names),
            [this](const std::string& id, const std::string& def) { return TextCatalogue(lng).GetText(id, def); },
            messages };
    }

    // Moves virtual time on in steps, giving the pseudo-terminals a moment of real time to pass
    // their bytes on at each step.
    void advance(Millis span)
    {
        // Works in 50 ms steps, so advance(5s) takes 100 steps. At each step, up to five rounds of
        // pending work run while any master has input within 1 ms. That cap bounds the real time
        // spent even if a terminal keeps answering. A last round and Qt's events then let the
        // widgets show the result.
        for (Millis done { 0 }; done < span; done += 50ms) {
            loop.advance(50ms);
            pollfd fds[]
                = { { first.master(), POLLIN, 0 }, { second.master(), POLLIN, 0 }, { third.master(), POLLIN, 0 } };
            for (int i = 0; i < 5 && ::poll(fds, 3, 1) > 0; ++i)
                loop.runPending();
            loop.runPending();
            QCoreApplication::processEvents();
        }
    }

    TempDir dir;
    ProfileFile settings { dir / "Talvix5.ini" };
    std::string lng = sourceDir() + "/data/Talvix5.lng";
    VirtualLoop loop;
    PtyLine first { loop, 115200 };
    PtyLine second { loop, 115200 };
    PtyLine third { loop, 38400 };
    RecordedMessages messages;
};

} // namespace

// The dialog starts on COM1 at 19200. The search is still running after 5 s and has finished by 15
// s of virtual time.
TEST_F(ComPortOptions, TheSearchFindsTheTerminalOnTheThirdPortAt38400Baud)
{
    ComPortOptionsDialog dialog(services(), [this] { return lng; });
    dialog.state().FComPort.ComNumber = 1;
    dialog.state().FComPort.Baud = 19200;
    // The lambda drives the dialog while Execute below has it shown. The final OK click is what
    // lets Execute return true.
    answerNextModal<ComPortOptionsDialog>([&](ComPortOptionsDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), "Com Port Options");
        ASSERT_GE(shown.CbComPort->count(), 4);
        EXPECT_EQ(shown.CbComPort->itemText(0), "LAN");
        // The entry text is the port name, two blanks, then the device path.
        EXPECT_TRUE(shown.CbComPort->itemText(3).startsWith(QString::fromStdString("COM3  " + third.path())));
        // Index 0 is LAN, so the combo index matches the COM number: ComNumber 1 selects index 1.
        EXPECT_EQ(shown.CbComPort->currentIndex(), 1);
        // lng still names the German language file here.
        EXPECT_EQ(shown.lb_COSearch->text(), "&Suchen");
        EXPECT_FALSE(shown.edIPAddr->isEnabled());
        saveScreenshot(shown, "com-port-options-de");
        QTest::mouseClick(shown.lb_COSearch, Qt::LeftButton);
        advance(5s);
        EXPECT_TRUE(shown.state().searching());
        EXPECT_FALSE(shown.lb_COOK->isEnabled());
        EXPECT_FALSE(shown.CbComPort->isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        saveScreenshot(shown, "com-port-options-searching");
        advance(10s);
        EXPECT_FALSE(shown.state().searching());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The search has settled on COM3, the only line that answers at its rate.
        EXPECT_EQ(shown.CbComPort->currentIndex(), 3);
        EXPECT_EQ(shown.lb_CODevice->itemIndex(), 2);
        EXPECT_TRUE(shown.lb_COOK->isEnabled());
        saveScreenshot(shown, "com-port-options-found");
        shown.lb_COOK->click();
    });
    ASSERT_TRUE(dialog.Execute());
    const StationPortSettings chosen = dialog.state().GetComPort();
    EXPECT_EQ(chosen.ComNumber, 3);
    EXPECT_EQ(chosen.Baud, 38400);
    EXPECT_EQ(chosen.DeviceLayer, TDeviceLayer::dlWin32);
    EXPECT_GT(third.requestsHeard(), 0u);
    // A successful search shows no message box.
    EXPECT_TRUE(messages.shown.empty());
}

// The first Cancel only stops the search and leaves the dialog open. Within a second the search
// ends, reports that no device was found and restores the cursor. The second Cancel closes the
// dialog, so Execute returns false.
TEST_F(ComPortOptions, CancelDuringTheSearchEndsItAndTheNextCancelCloses)
{
    ComPortOptionsDialog dialog(services(), [this] { return lng; });
    answerNextModal<ComPortOptionsDialog>([&](ComPortOptionsDialog& shown) {
        shown.lb_COSearch->click();
        advance(2s);
        shown.lb_COCancel->click();
        EXPECT_TRUE(shown.isVisible());
        advance(1s);
        EXPECT_FALSE(shown.state().searching());
        EXPECT_EQ(messages.shown, std::vector<std::string> { "Kein Gerät gefunden." });
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        shown.lb_COCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
}

// lng is switched before QtPortDialogs is built. From then on every dialog it opens reads the
// English file.
TEST_F(ComPortOptions, EnglishAndLanThroughThePortDialogsOfAStation)
{
    lng = sourceDir() + "/data/en/Talvix5.lng";
    const ComPortNames names(&settings);
    QtPortDialogs dialogs({ loop, [names] { return names; }, [this] { return lng; },
        [this](const std::string& id, const std::string& def) { return TextCatalogue(lng).GetText(id, def); },
        messages });
    answerNextModal<ComPortOptionsDialog>([](ComPortOptionsDialog& shown) {
        EXPECT_EQ(shown.lb_COSearch->text(), "&Search");
        EXPECT_EQ(shown.lb_COCancel->text(), "Cancel");
        saveScreenshot(shown, "com-port-options-en");
        shown.CbComPort->setCurrentIndex(0);
        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand, as a
        // user's choice would emit it.
        shown.CbComPort->activated(0);
        EXPECT_TRUE(shown.edIPAddr->isEnabled());
        EXPECT_FALSE(shown.lb_COSearch->isEnabled());
        QTest::keyClicks(shown.edIPAddr, "10.1.2.3");
        shown.edPort->clear();
        QTest::keyClicks(shown.edPort, "70000");
        // The field refuses the fifth digit, because 70000 would be above 65535. The earlier clear
        // removed the station's 10001.
        EXPECT_EQ(shown.edPort->text(), "7000") << "0 to 65535";
        saveScreenshot(shown, "com-port-options-lan");
        shown.lb_COOK->click();
    });
    StationPortSettings station;
    station.ComNumber = 2;
    station.WsPort = "10001";
    const std::optional<StationPortSettings> chosen = dialogs.ExecutePortDialog(station);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->ComNumber, 0);
    EXPECT_EQ(chosen->DeviceLayer, TDeviceLayer::dlWinsock);
    EXPECT_EQ(chosen->WsAddress, "10.1.2.3");
    EXPECT_EQ(chosen->WsPort, "7000");

    // Called with 115200, the list of three shows its second entry, and OK returns 19200. A
    // cancelled dialog returns no value.
    answerNextModal<UsbPortOptionsDialog>([](UsbPortOptionsDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), "USB Port Options");
        EXPECT_EQ(shown.lb_CODevice->itemIndex(), 1);
        EXPECT_EQ(shown.lb_CODevice->itemCount(), 3);
        saveScreenshot(shown, "usb-port-options-en");
        shown.lb_COOK->click();
    });
    EXPECT_EQ(dialogs.ExecuteUsbPortDialog(115200), 19200);
    answerNextModal<UsbPortOptionsDialog>([](UsbPortOptionsDialog& shown) { shown.lb_COCancel->click(); });
    EXPECT_EQ(dialogs.ExecuteUsbPortDialog(38400), std::nullopt);
}
