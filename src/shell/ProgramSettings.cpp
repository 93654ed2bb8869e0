/*
 * Reads the MainWnd and SUPPORTED settings into fields, in two steps: at start, then at the first
 * showing. It writes them back in a fixed order, with the stations' sections written through a
 * hook. A protection notice or a ProfileWriteError turns a save into a failed SaveResult and
 * leaves Modify set.
 */
#include "shell/ProgramSettings.h"

#include "shell/PasswordCheck.h"

namespace talvix {

namespace {

// Any stored value other than 1 or 2 becomes wmNone. For example, 7 or -1 reads as wmNone.
TWndMode wndModeFromSetting(int value)
{
    return value == wmCascade ? wmCascade : value == wmTile ? wmTile : wmNone;
}

} // namespace

ProgramSettings::ProgramSettings(const ProgramFolders& folders, Tfm_TalvixOption& options)
    : ProgramFolders(folders), initFile_(std::make_unique<ProfileFile>(folders.IniDatei)), options_(options)
{
}

void ProgramSettings::ReadAtStart()
{
    const ProfileFile& ini = *initFile_;
    const char* s = MainWndSection;
    UpdateProgPath = ini.readString(s, "UpdateProg", SettingsPath);
    IniVersion = ini.readInteger(s, "Version", 0);
    LogLevel = ini.readInteger(s, "LogLevel", 0);
    LogDelimiter = ini.readInteger(s, "LogDelimiter", 32);
    // An empty value means the default folder, as a missing key does.
    const std::string logPath = ini.readString(s, "LogPath", "");
    // The default folder ends in a slash, while a configured path is used exactly as written.
    LogPath = logPath.empty() ? ProgDataPath + "log/" : logPath;
    LogFileValidityPeriod = ini.readInteger(s, "LogFileValidityPeriod", 30);
    DefaultDialogUpdatePath = ini.readString(s, "DefaultUpdatePath", "");
    DefaultDialogTablePath = ini.readString(s, "DefaultTablePath", "");
    DefaultDialogConfigPath = ini.readString(s, "DefaultConfigPath", "");
    CtrlFilesEnable = ini.readBool(s, "CtrlFilesEnable", false);
    UsbEnable = ini.readBool(s, "UsbEnable", false);
    // Cleared first, so a repeated call replaces the list instead of appending to it.
    SupportedDeviceList.clear();
    // Reads Device1, Device2 and so on up to the first missing key. With Device1 and Device3
    // present, only Device1 is read.
    for (int i = 1;; ++i) {
        const std::string key = "Device" + std::to_string(i);
        if (!ini.valueExists(SupportedSection, key))
            break;
        SupportedDeviceList.push_back(ini.readString(SupportedSection, key, ""));
    }
}

MainWndLayout ProgramSettings::LoadForm()
{
    const ProfileFile& ini = *initFile_;
    const char* s = MainWndSection;
    MainWndLayout layout;
    // Any positive value, not only 1, means start as icon.
    layout.StartAsIcon = ini.readInteger(s, "WndState", 0) > 0;
    layout.XPos = ini.readInteger(s, "XPos", 0);
    layout.YPos = ini.readInteger(s, "YPos", 0);
    layout.Height = ini.readInteger(s, "Height", 350);
    layout.Width = ini.readInteger(s, "Width", 350);
    layout.WndMode = wndModeFromSetting(ini.readInteger(s, "WndMode", wmCascade));
    layout.Editor = ini.readString(s, "Editor", DefaultEditor);
    const std::string password = ini.readString(s, "Password", "");
    // The layout and Password get the cut text, while the options dialog below is filled with the
    // uncut value read.
    layout.Password = CutPassword(password);
    layout.ChildNo = ini.readInteger(s, "ChildNo", 0);

    options_.Fill(layout.Editor, password, layout.StartAsIcon);
    Password = layout.Password;
    XPos = layout.XPos;
    YPos = layout.YPos;
    Height = layout.Height;
    Width = layout.Width;
    WndMode = layout.WndMode;
    return layout;
}

void ProgramSettings::SaveFormAs(ProfileFile& file)
{
    const char* s = MainWndSection;
    file.writeInteger(s, "Version", CurrentIniVersion);
    file.writeInteger(s, "Height", Height);
    file.writeInteger(s, "Width", Width);
    file.writeInteger(s, "XPos", XPos);
    file.writeInteger(s, "YPos", YPos);
    file.writeInteger(s, "WndState", options_.StartAsIcon() ? 1 : 0);
    // Mirrors wndModeFromSetting, so wmNone is saved as 0.
    file.writeInteger(s, "WndMode", WndMode == wmCascade ? 1 : WndMode == wmTile ? 2 : 0);
    file.writeString(s, "Editor", options_.EditEditor());
    file.writeString(s, "Password", options_.EditPassword());
    file.writeInteger(s, "LogLevel", LogLevel);
    file.writeInteger(s, "LogDelimiter", LogDelimiter);
    file.writeString(s, "LogPath", LogPath);
    file.writeInteger(s, "LogFileValidityPeriod", LogFileValidityPeriod);
    file.writeString(s, "DefaultUpdatePath", DefaultDialogUpdatePath);
    file.writeString(s, "DefaultTablePath", DefaultDialogTablePath);
    file.writeString(s, "DefaultConfigPath", DefaultDialogConfigPath);
    // Without a writer the count is 0, so ChildNo is written as 0 and the loop below erases
    // sections from STATION1 on.
    const int stations = writeStations_ ? writeStations_(file) : 0;
    file.writeInteger(s, "ChildNo", stations);
    // Erasing stops at the first missing section. With two stations and STATION3, STATION4 and
    // STATION6 present, STATION3 and STATION4 go, and STATION6 survives after the gap.
    for (int n = stations + 1; file.sectionExists("STATION" + std::to_string(n)); ++n)
        file.eraseSection("STATION" + std::to_string(n));
}

void ProgramSettings::ProtectFile(const std::string& notice)
{
    protectionNotice_ = notice;
    initFile_->protectFromWrites();
}

SaveResult ProgramSettings::SaveFormSimple()
{
    // A protected file is never written, and Modify stays as it was.
    if (!protectionNotice_.empty())
        return {false, protectionNotice_};
    try {
        SaveFormAs(*initFile_);
    } catch (const ProfileWriteError& e) {
        return {false, e.what()};
    }
    Modify = false;
    return {true, {}};
}

SaveResult ProgramSettings::SaveForm(const std::function<bool()>& CheckPassword)
{
    // A refused password gives the default result: not saved, with an empty error.
    if (!CheckPassword())
        return {};
    return SaveFormSimple();
}

bool ProgramSettings::TalvixOptionItemClick(OptionsDialogView& view, const std::function<bool()>& CheckPassword)
{
    if (!CheckPassword())
        return false;
    // Reset before showing, so options_.Modify afterwards reflects only this showing.
    options_.Modify = false;
    if (!view.ShowModal(options_))
        return false;
    // The OR keeps an earlier unsaved change even when this showing changed nothing.
    Modify = Modify || options_.Modify;
    // Password is cut again from what the dialog now holds, as LoadForm did at the first showing.
    Password = CutPassword(options_.EditPassword());
    return true;
}

} // namespace talvix
