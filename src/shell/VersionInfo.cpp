/*
 * Supplies the compiled-in version record and the shortened version string for the about box.
 */
#include "shell/VersionInfo.h"

#include "Version.h"

namespace talvix {

TFileVersionInfo ProgramVersionInfo()
{
    TFileVersionInfo info;
    info.FileDescription = "Communication Programm";
    info.FileVersion = TALVIX_VERSION;
    info.InternalName = "talvix5";
    info.OriginalFileName = "talvix5";
    info.ProductName = "Talvix 5";
    // Only the major number, while FileVersion holds the full string.
    info.ProductVersion = std::to_string(TALVIX_VERSION_MAJOR);
    info.LegalCopyRight = "Copyright \xC2\xA9 the Talvix 5 developers";
    info.Comments = "Data collection from handheld barcode terminals";
    info.FileFunction = "Application";
    return info;
}

std::string ShownVersion(const std::string& FileVersion)
{
    std::string shown = FileVersion;
    // Shorter strings are not erased: "5.1" comes back unchanged.
    if (shown.size() >= 4)
        shown.erase(3, 1);
    return shown.substr(0, 4);
}

} // namespace talvix
