// The configurator's settings file: where it lies, what it holds, and the log it asks for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/VirtualLoop.h"
#include "support/TempDir.h"
#include "usbconfig/KvUsbConfigLog.h"
#include "usbconfig/KvUsbConfigSettings.h"

namespace talvix::test {
namespace {

TEST(KvUsbConfigSettings, BesideTheProgramUnlessItsFolderCannotTakeTheFile)
{
    TempDir dir;
    const std::string xdg = dir / "xdg";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    // A folder that can be written: the file belongs beside the program, present or not.
    EXPECT_EQ(KvUsbConfigSettingsFile(dir / "kvusbconfig"), dir / "kvusbconfig.ini");
    WriteFile(dir / "bin/kvusbconfig.ini", "[SUPPORTED]\n");
    EXPECT_EQ(KvUsbConfigSettingsFile(dir / "bin/kvusbconfig"), dir / "bin/kvusbconfig.ini");
    // A folder that cannot take it (here: one that does not exist) sends it to the data folder.
    EXPECT_EQ(KvUsbConfigSettingsFile(dir / "missing/kvusbconfig"), xdg + "/KvUSBConfig/kvusbconfig.ini");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(KvUsbConfigSettings, SectionsSystemAndSupported)
{
    TempDir dir;
    const std::string ini = dir / "kvusbconfig.ini";
    WriteFile(ini,
        "[system]\nadmin=58230417\nLogLevel=1\nLogFileValidityPeriod=7\n"
        "[SUPPORTED]\nDevice1=KV Terminal USB\nDevice2=MDE Terminal\nDevice4=after a gap\n");
    const KvUsbConfigSettings settings = ReadKvUsbConfigSettings(ini);
    EXPECT_TRUE(settings.IniFileExists);
    EXPECT_EQ(settings.AccessMode(), 2);
    EXPECT_EQ(settings.LogLevel, 1);
    EXPECT_EQ(settings.LogPath, dir / "Log"); // ".\Log", from the settings file's folder
    EXPECT_EQ(settings.LogFileValidityPeriod, 7);
    EXPECT_EQ(settings.SupportedList, (std::vector<std::string> { "KV Terminal USB", "MDE Terminal" }));

    WriteFile(ini, "[SYSTEM]\nAdmin=58230418\nLogPath=/var/log/kv\n");
    EXPECT_EQ(ReadKvUsbConfigSettings(ini).AccessMode(), 1);
    EXPECT_EQ(ReadKvUsbConfigSettings(ini).LogPath, "/var/log/kv");

    const KvUsbConfigSettings none = ReadKvUsbConfigSettings(dir / "none.ini");
    EXPECT_FALSE(none.IniFileExists);
    EXPECT_EQ(none.AccessMode(), 1);
    EXPECT_EQ(none.LogLevel, 0);
    EXPECT_TRUE(none.SupportedList.empty());
}

TEST(KvUsbConfigLog, DateTimeAndTextPerLineWithControlBytesWrittenInHex)
{
    TempDir dir;
    VirtualLoop loop;
    loop.setLocalTime(LocalDateTime { 2024, 3, 5, 14, 3, 7 });
    KvUsbConfigSettings settings;
    settings.LogLevel = 1;
    settings.LogPath = dir / "Log";
    {
        KvUsbConfigLog log(loop);
        EXPECT_EQ(log.start(settings), "Cannot create log file!");
        EXPECT_FALSE(log.active());
    }
    std::filesystem::create_directory(settings.LogPath);
    WriteFile(dir / "Log/2024-01-01.log", "expired\r\n");
    KvUsbConfigLog log(loop);
    EXPECT_EQ(log.start(settings), "");
    log.line("write Product: S\xFC"
             "d\r");
    log.waitUntilWritten();
    EXPECT_EQ(ReadFile(dir / "Log/2024-03-05.log"),
        "2024-03-05 14:03:07 start prog\r\n"
        "2024-03-05 14:03:07 write Product: S[FC]d[0D]\r\n");
    EXPECT_FALSE(FileExists(dir / "Log/2024-01-01.log"));
}

} // namespace
} // namespace talvix::test
