// Target file naming with hostile names: the serial number and the header's file name come from
// the terminal, the pattern and the date/time formats from the user. Whatever they hold, every
// name the naming builds lies inside the station's data folder: the data folder's own path, then
// a relative part without "..", "." or empty components and without "\", and the lexically
// normalised path still starts with the normalised data folder. The control files of the
// lock-file handshake lie beside it, as one name right after the data folder's path.
//
// A file received with such a header is then stored for real (DataListSave), and the scratch
// folder shows where it went: nothing may appear outside the data folder.

#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/MessageDialogs.h"
#include "platform/VirtualLoop.h"
#include "station/NamingTestSupport.h"
#include "station/ReceivedDataStore.h"
#include "station/TargetFileNaming.h"
#include "station/TerminalPath.h"

using namespace talvix;
using namespace talvix::fuzz;
namespace fs = std::filesystem;

namespace {

class SilentDialogs final : public MessageDialogs {
public:
    void ShowMessage(const std::string&) override { }
    TModalResult MessageDlg(const std::string&, TMsgDlgType, unsigned) override { return TModalResult::mrOk; }
};

bool startsWithPath(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (f->empty() ? false : (p == path.end() || *p != *f))
            return false;
    return true;
}

void checkRelativePart(const std::string& relative, const std::string& what)
{
    check(relative.find('\\') == std::string::npos && !relative.starts_with('/'),
        [&] { return what + ": " + shown(relative); });
    for (const auto& component : fs::path(relative))
        check(component != ".." && component != ".", [&] { return what + " goes up or stays: " + shown(relative); });
    check(relative.find("//") == std::string::npos && !relative.ends_with('/'),
        [&] { return what + " has an empty component: " + shown(relative); });
}

void checkInside(const TargetFileNaming& naming, const std::string& path, const std::string& what)
{
    const std::string folder = naming.DataFolder();
    check(path.starts_with(folder), [&] { return what + " outside the data folder " + folder + ": " + shown(path); });
    checkRelativePart(path.substr(folder.size()), what);
    check(startsWithPath(fs::path(path).lexically_normal(), fs::path(folder).lexically_normal()),
        [&] { return what + " normalises outside the data folder: " + shown(path); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string& scratch = freshScratch();
    static const char* const dataPaths[] = { "data", "data/", "daten/sub", "" };
    const std::string dataPath = input.PickValueInArray(dataPaths);
    const bool absolute = input.ConsumeBool();

    StationSettings settings;
    settings.EditDataPath = absolute && !dataPath.empty() ? scratch + "/" + dataPath : dataPath;
    settings.ZielDateiGroup = input.ConsumeIntegralInRange(0, 1);
    settings.STXFullFilename = input.ConsumeBool();
    settings.DateFormat = input.ConsumeRandomLengthString(12);
    settings.TimeFormat = input.ConsumeRandomLengthString(12);
    settings.EditDataFileName = input.ConsumeRandomLengthString(40);
    test::FakeNamingStation station;
    station.stationsNr = input.ConsumeIntegral<int>();
    station.serial = input.ConsumeRandomLengthString(30);
    const std::string STXFilename = input.ConsumeRandomLengthString(80);
    const std::string name = input.ConsumeRandomLengthString(40);
    const int fileNo = input.ConsumeIntegralInRange(-5, 1100);

    const std::string program = scratch + "/program";
    fs::create_directories(program);
    if (!dataPath.empty())
        fs::create_directories(absolute ? settings.EditDataPath : program + "/" + dataPath);
    TargetFileNaming naming(settings, station, program);
    SilentDialogs dialogs;
    naming.DirectoriesOkCheck(dialogs);
    naming.CreatePathAndFileName();

    checkRelativePart(safeRelativePath(name), "safeRelativePath");
    checkInside(naming, naming.InDataFolder(name), "InDataFolder");
    checkInside(naming, naming.StoredFileTarget(STXFilename), "StoredFileTarget");
    naming.FileExtNo = fileNo;
    checkInside(naming, naming.StoredFileTarget(STXFilename), "StoredFileTarget with file number");
    GetFilePlusNo(settings.Data_File, fileNo);
    naming.IncFileNo(settings.Data_File, fileNo);
    naming.SetTlvDatSize("");
    for (const char* extension : { ".~CL", ".~HL" }) {
        std::string folder = naming.DataFolder();
        if (!settings.Data_Path.empty())
            folder.pop_back();
        const std::string control = naming.ControlFile(extension);
        check(control.starts_with(folder) && control.ends_with(extension)
                && control.find('/', folder.size()) == std::string::npos,
            [&] { return "control file not right after the data folder " + folder + ": " + shown(control); });
    }

    // Stored for real: a received file with this header, into this naming's target.
    naming.FileExtNo = std::max(fileNo, 0) % 1000;
    const std::string received = scratch + "/$RCV.tmp";
    test::WriteFile(received, "%%STX/a/b/c/" + STXFilename + "\r\nrecord\r\n%%ETX\r\n");
    VirtualLoop loop;
    ReceivedDataStore store(naming, settings, loop, input.ConsumeBool(), nullptr);
    const DataListSaveResult result = store.DataListSave(received);
    checkInside(naming, result.Target, "DataListSave target");
    const std::string folder = fs::path(naming.DataFolder()).lexically_normal().string();
    for (const std::string& entry : filesBelow(scratch)) {
        const std::string path = (fs::path(scratch) / entry).lexically_normal().string();
        const bool setUp = path == received || path == program || folder.starts_with(path + "/");
        check(setUp || path.starts_with(folder),
            [&] { return "stored outside the data folder " + folder + ": " + shown(entry); });
    }
    return 0;
}
