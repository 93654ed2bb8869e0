// The windowed talvix5 end to end: on a virtual X display (Xvfb) against talvix5-termsim, its
// station receives the terminal's records into the data folder; closed by SIGTERM it ends in
// order and leaves a picture of its window (test-artifacts/talvix5-window.png in the build
// folder) for a person to look at.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/ChildProcess.h"
#include "support/FindProgram.h"
#include "support/TempDir.h"

using namespace talvix::test;
using namespace std::chrono_literals;

namespace {

constexpr auto StartLimit = 10s;
// Start, three status polls (about 2.4 s) and a short XModem transfer take a few seconds.
constexpr auto ReceptionLimit = 30s;

TEST(WindowedTalvix5, ReceivesIntoTheDataFolderAndLeavesAPictureOfItsWindow)
{
    const auto xvfb = FindProgram("Xvfb");
    if (!xvfb)
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the package xvfb): no display to open "
                        "the window on";
    TempDir root;
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "log");

    // A display number of its own: Xvfb picks a free one and tells it.
    ChildProcess display(*xvfb, { "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24" });
    const auto number = display.waitForLineContaining("", StartLimit);
    ASSERT_TRUE(number) << "Xvfb did not start: " << display.err();

    ChildProcess termsim(TALVIX5_TERMSIM_BINARY, { "--serial", "100002", "--records", "12", "--tcp", "0" });
    const std::string listening = "listening on tcp 127.0.0.1:";
    const auto line = termsim.waitForLineContaining(listening, StartLimit);
    ASSERT_TRUE(line) << termsim.out() << termsim.err();
    const std::string port = line->substr(line->find(listening) + listening.size());

    WriteFile(root / "Talvix5.ini",
        "[MainWnd]\nVersion=500\nLogLevel=1\nLogPath=" + (root / "log/")
            + "\nUsbEnable=0\nWidth=700\nHeight=420\nChildNo=1\n\n[STATION1]\nCom=0\nWinsock=1\nWsAddress=127.0.0.1\n"
              "WsPort="
            + port + "\nAutoRec=1\nDataPath=" + (root / "data/") + "\nDataFileName=net-%S-###.txt\n");
    // The German texts in the settings folder, so the picture shows what a user sees.
    std::filesystem::create_directories(root / "xdg/Talvix5/settings");
    std::filesystem::copy_file(
        std::string(TALVIX_TEST_SOURCE_DIR) + "/data/Talvix5.lng", root / "xdg/Talvix5/settings/Talvix5.lng");
    const std::string artifacts = TALVIX_TEST_ARTIFACTS_DIR;
    const std::string picture = artifacts + "/talvix5-window.png";
    std::filesystem::create_directories(artifacts);
    std::filesystem::remove(picture);
    ChildProcess talvix5(TALVIX5_BINARY, { "--screenshot", picture, root / "Talvix5.ini" },
        { "DISPLAY=:" + *number, "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "HOME=" + root.path(),
            "XDG_DATA_HOME=" + (root / "xdg") });

    const std::string received = root / "data/net-100002-000.txt";
    const auto deadline = std::chrono::steady_clock::now() + ReceptionLimit;
    while (!(FileExists(received) && ReadFile(received).find("000012;") != std::string::npos)
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(FileExists(received)) << talvix5.err();
    EXPECT_NE(ReadFile(received).find("000012;"), std::string::npos) << ReadFile(received);

    talvix5.signal(SIGTERM);
    EXPECT_EQ(talvix5.wait(20s), 0) << talvix5.err();
    ASSERT_TRUE(FileExists(picture)) << talvix5.err();
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(root / "log"))
        log += ReadFile(entry.path());
    EXPECT_NE(log.find("close Talvix"), std::string::npos) << log;
}

} // namespace
