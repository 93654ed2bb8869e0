#pragma once
// The version information the about box shows. The program's own values are compiled in (the
// Windows program read them from its version resource); other files have none on Linux, only the
// type name the desktop gives them.

#include <string>

namespace talvix {

struct TFileVersionInfo {
    std::string FileType;
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyRight;
    std::string LegalTradeMarks;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    std::string SpecialBuildStr;
    std::string PrivateBuildStr;
    std::string FileFunction;
    bool DebugBuild = false;
    bool PreRelease = false;
    bool SpecialBuild = false;
    bool PrivateBuild = false;
    bool Patched = false;
    bool InfoInferred = false;
};

// The program's own version information (FileType is left to the caller).
TFileVersionInfo ProgramVersionInfo();

// The version as the about box shows it: the fourth character removed, then the first four
// characters ("5.1.3.0" is shown as "5.13").
std::string ShownVersion(const std::string& FileVersion);

} // namespace talvix
