/*
 * Tests how the program locates its folders and settings file: ResolveProgramFolders picks a
 * layout from which settings files already exist, FindOrCreateSettingsFile copies a .def file into
 * place on a first start, and SeedFromFactory fills a fresh program data folder from the factory
 * folder beside the program's folder. Each fixture builds a scratch tree and points XDG_DATA_HOME
 * into it, so the XDG layout resolves inside the scratch folder and not in the user's home.
 * Standalone tests cover the defaults file name, the running program's folder and the language
 * taken from the locale variables.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/SettingsLayout.h"
#include "support/TempDir.h"

using namespace talvix;
using talvix::test::FileExists;
using talvix::test::ReadFile;
using talvix::test::TempDir;
using talvix::test::WriteFile;

namespace {

// A program folder and an XDG data folder in one scratch folder.
class FoldersTest : public ::testing::Test {
protected:
    // setenv with overwrite 1 changes the whole process environment, so every fixture sets
    // XDG_DATA_HOME again rather than relying on an earlier test.
    FoldersTest()
    {
        std::filesystem::create_directories(root / "prog");
        std::filesystem::create_directories(root / "xdg");
        ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    }
    // The trailing slash matters: resolved folders are compared as plain strings and end in '/'.
    std::string prog() const { return root / "prog/"; }
    // The program data folder in the XDG layout is the Talvix5 subfolder of XDG_DATA_HOME, so that
    // subfolder is never created here.
    std::string xdg() const { return root / "xdg/Talvix5/"; }

    TempDir root;
};

// One row of the layout table: the files written before resolving and the folders expected
// afterwards.
struct LayoutCase {
    const char* name;
    std::vector<const char*> files; // below the scratch folder
    const char* progDataPath;       // "P" the program folder, "X" the XDG folder + Talvix5/
    const char* settingsPath;       // relative to the program data folder
};

class LayoutTest : public FoldersTest, public ::testing::WithParamInterface<LayoutCase> {};

} // namespace

// Each listed file gets a minimal settings section, then the folders are resolved with an empty
// second argument, so only the written files decide the layout.
TEST_P(LayoutTest, ChoosesTheFirstLayoutWhoseSettingsFileExists)
{
    for (const char* file : GetParam().files)
        WriteFile(root / file, "[MainWnd]\n");
    const ProgramFolders f = ResolveProgramFolders(root / "prog", "");
    // "P" expects the program folder as data folder; anything else expects the XDG folder.
    const std::string data = std::string(GetParam().progDataPath) == "P" ? prog() : xdg();
    const std::string settings = data + GetParam().settingsPath;
    EXPECT_EQ(f.ProgPath, prog());
    EXPECT_EQ(f.ProgDataPath, data);
    EXPECT_EQ(f.SettingsPath, settings);
    // Data and log folders always hang off the program data folder, not off the settings folder.
    EXPECT_EQ(f.DataPath, data + "data/");
    EXPECT_EQ(f.DefaultDataPath, data + "data/");
    EXPECT_EQ(f.LogPath, data + "log/");
    // The four file names sit in the settings folder; for ProgramSettingsFolder that is
    // prog/settings/, so IniDatei ends in prog/settings/Talvix5.ini.
    EXPECT_EQ(f.ConfigFileName, settings + "Config.tmp");
    EXPECT_EQ(f.ErrorDumpName, settings + "ErrDmp.tmp");
    EXPECT_EQ(f.LanguageFile, settings + "Talvix5.lng");
    EXPECT_EQ(f.IniDatei, settings + "Talvix5.ini");
    // Resolving never creates a folder.
    EXPECT_FALSE(std::filesystem::exists(f.DataPath));
    EXPECT_FALSE(std::filesystem::exists(f.LogPath));
}

// The last three rows show that only an existing regular file named Talvix5.ini counts; otherwise
// the XDG folder with its settings/ subfolder is chosen.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"BesideTheProgram", {"prog/Talvix5.ini"}, "P", ""},
                      LayoutCase{"ProgramSettingsFolder", {"prog/settings/Talvix5.ini"}, "P", "settings/"},
                      LayoutCase{"BesideWinsOverSubfolder", {"prog/Talvix5.ini", "prog/settings/Talvix5.ini"}, "P", ""},
                      LayoutCase{"CommonDocuments", {}, "X", "settings/"},
                      LayoutCase{"DefaultsBesideTheProgramDoNotCount", {"prog/settings/Talvix5.def", "prog/Talvix5.def"}, "X", "settings/"},
                      LayoutCase{"AFolderNamedLikeTheFileDoesNotCount", {"prog/Talvix5.ini/x"}, "X", "settings/"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FoldersTest, TheFirstArgumentNamesTheSettingsFileButNotTheFolders)
{
    // Makes the beside-the-program layout win, so SettingsPath must still be the program folder
    // even though the ini itself comes from elsewhere.
    WriteFile(root / "prog/Talvix5.ini", "");
    const ProgramFolders f = ResolveProgramFolders(root / "prog/", root / "other/site.ini");
    EXPECT_EQ(f.IniDatei, root / "other/site.ini");
    EXPECT_EQ(f.SettingsPath, prog());
    EXPECT_EQ(f.LanguageFile, prog() + "Talvix5.lng");
}

// Only the last extension of the file name is replaced; a dot in a folder name or a leading dot of
// a hidden name gets .def appended instead.
TEST(SettingsFile, DefaultsFileHasTheSameNameWithExtensionDef)
{
    EXPECT_EQ(DefaultsFileFor("/a/Talvix5.ini"), "/a/Talvix5.def");
    EXPECT_EQ(DefaultsFileFor("/a.b/site"), "/a.b/site.def");
    EXPECT_EQ(DefaultsFileFor("/a/.hidden"), "/a/.hidden.def");
    EXPECT_EQ(DefaultsFileFor("x.tar.ini"), "x.tar.def");
}

// With no settings file anywhere the XDG layout is resolved, and the .def written there is the
// only source of the first settings file.
TEST_F(FoldersTest, OnlyTheDefaultsFileIsCopiedAtTheFirstStartAndThenUsed)
{
    const ProgramFolders f = ResolveProgramFolders(prog(), "");
    WriteFile(f.SettingsPath + "Talvix5.def", "[MainWnd]\r\nVersion=500\r\n");
    const SettingsFileResult first = FindOrCreateSettingsFile(f.IniDatei);
    EXPECT_EQ(first.status, SettingsFileStatus::CopiedFromDefaults);
    // The copy keeps the bytes, CR LF line ends included.
    EXPECT_EQ(ReadFile(f.IniDatei), "[MainWnd]\r\nVersion=500\r\n");

    WriteFile(f.IniDatei, "[MainWnd]\nVersion=501\n"); // the user's own settings from now on
    // Once the ini exists the .def is ignored: the status is Present and the user's content stays.
    const SettingsFileResult second = FindOrCreateSettingsFile(f.IniDatei);
    EXPECT_EQ(second.status, SettingsFileStatus::Present);
    EXPECT_EQ(ReadFile(f.IniDatei), "[MainWnd]\nVersion=501\n");
}

// Neither the ini nor its .def exists, so the start ends with this fixed message and nothing is
// created.
TEST_F(FoldersTest, NeitherFileEndsTheStartWithItsMessage)
{
    const SettingsFileResult r = FindOrCreateSettingsFile(root / "nothing/Talvix5.ini");
    EXPECT_EQ(r.status, SettingsFileStatus::NotFound);
    EXPECT_EQ(r.message, "Initialization File not found!");
    EXPECT_FALSE(FileExists(root / "nothing/Talvix5.ini"));
}

// The dangling link is not seen as an existing settings file, so a copy is attempted; creating the
// file where the link name already exists must fail with EEXIST.
TEST_F(FoldersTest, AFailedCopyReportsTheSystemErrorAndLeavesNoFile)
{
    // A dangling link where the settings file belongs: the copy must neither follow it nor
    // replace it.
    WriteFile(root / "s/Talvix5.def", "[MainWnd]\n");
    ::symlink((root / "gone/target.ini").c_str(), (root / "s/Talvix5.ini").c_str());
    const SettingsFileResult r = FindOrCreateSettingsFile(root / "s/Talvix5.ini");
    EXPECT_EQ(r.status, SettingsFileStatus::CopyFailed);
    EXPECT_EQ(r.message, std::strerror(EEXIST));
    // The missing folder of the link target still being absent shows nothing was written through
    // the link.
    EXPECT_FALSE(std::filesystem::exists(root / "gone"));
}

// program_invocation_name is the GNU name of the running test binary; its file name must exist in
// the returned folder.
TEST(SettingsFile, ExecutableFolderIsTheFolderOfTheRunningProgram)
{
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(FileExists(folder + std::filesystem::path(program_invocation_name).filename().string()));
}

namespace {

// An installed program: root/usr/bin/ with its factory folder root/usr/share/talvix5/.
class FactoryTest : public FoldersTest {
protected:
    // Lays out an installed tree: factory defaults, the default language file on top and the
    // English one in en/.
    FactoryTest()
    {
        std::filesystem::create_directories(root / "usr/bin");
        WriteFile(root / "usr/share/talvix5/Talvix5.def", "[MainWnd]\r\nVersion=500\r\n");
        WriteFile(root / "usr/share/talvix5/Talvix5.lng", "[Deutsch]\r\n");
        WriteFile(root / "usr/share/talvix5/en/Talvix5.lng", "[English]\r\n");
    }
    // The factory folder is returned as bin/../share/talvix5/, not normalised.
    std::string factory() const { return FactoryFolder(root / "usr/bin"); }
    // Members are initialised after FoldersTest has set XDG_DATA_HOME and before any file exists,
    // so this resolves to the XDG layout.
    ProgramFolders folders = ResolveProgramFolders(root / "usr/bin/", "");
};

} // namespace

// An empty string means no usable factory folder: its defaults file is missing or no program
// folder was given.
TEST_F(FactoryTest, TheFactoryFolderLiesBesideTheProgramsFolderAndMustHoldTheDefaults)
{
    EXPECT_EQ(factory(), root / "usr/bin/../share/talvix5/");
    std::filesystem::remove(root / "usr/share/talvix5/Talvix5.def");
    EXPECT_EQ(factory(), "");
    EXPECT_EQ(FactoryFolder(""), "");
}

// An empty return means success; "en" picks the en/ language file, and the data and log folders
// are created here although resolving never does.
TEST_F(FactoryTest, AFirstStartGetsTheFactorySettingsItsFoldersAndTheLanguageOfTheUser)
{
    EXPECT_EQ(SeedFromFactory(folders, false, factory(), "en"), "");
    EXPECT_EQ(ReadFile(folders.IniDatei), "[MainWnd]\r\nVersion=500\r\n");
    EXPECT_EQ(ReadFile(folders.LanguageFile), "[English]\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(folders.DataPath));
    EXPECT_TRUE(std::filesystem::is_directory(folders.LogPath));
    EXPECT_EQ(FindOrCreateSettingsFile(folders.IniDatei).status, SettingsFileStatus::Present);
}

// Each case starts from an empty program data folder; the "(none)" marker lets a missing file
// compare as text.
TEST_F(FactoryTest, WhatTheUserHasIsKept)
{
    struct Case {
        const char* name;
        const char* language;
        std::vector<const char*> before; // below the settings folder, each with "mine"
        const char* ini; // afterwards; nullptr: still missing
        const char* lng;
    };
    const std::vector<Case> cases {
        { "no translation of that language: the default", "fr", {}, "[MainWnd]\r\nVersion=500\r\n", "[Deutsch]\r\n" },
        { "own settings get the language file", "", { "Talvix5.ini" }, "mine", "[Deutsch]\r\n" },
        { "own language file", "en", { "Talvix5.lng" }, "[MainWnd]\r\nVersion=500\r\n", "mine" },
        { "a .def beside the settings file is the one copied", "en", { "Talvix5.def" }, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the XDG Talvix5 folder keeps one case's files out of the next.
        std::filesystem::remove_all(xdg());
        for (const char* file : c.before)
            WriteFile(folders.SettingsPath + file, "mine");
        EXPECT_EQ(SeedFromFactory(folders, false, factory(), c.language), "");
        EXPECT_EQ(FileExists(folders.IniDatei) ? ReadFile(folders.IniDatei) : "(none)", c.ini ? c.ini : "(none)");
        EXPECT_EQ(
            FileExists(folders.LanguageFile) ? ReadFile(folders.LanguageFile) : "(none)", c.lng ? c.lng : "(none)");
    }
}

// With a named settings file (second argument true) or without a factory folder nothing is
// written, yet the call still reports success.
TEST_F(FactoryTest, NothingIsMadeForANamedSettingsFileOrWithoutFactoryFolder)
{
    const ProgramFolders named = ResolveProgramFolders(root / "usr/bin/", root / "site.ini");
    EXPECT_EQ(SeedFromFactory(named, true, factory(), "en"), "");
    EXPECT_EQ(SeedFromFactory(folders, false, "", "en"), "");
    EXPECT_FALSE(std::filesystem::exists(root / "site.ini"));
    EXPECT_FALSE(std::filesystem::exists(xdg()));
}

// A regular file where the program data folder belongs makes folder creation fail; the returned
// text names the settings folder and no ini is left.
TEST_F(FactoryTest, AFolderThatCannotBeMadeIsReported)
{
    WriteFile(root / "xdg/Talvix5", "a file where the program data folder belongs");
    const std::string failure = SeedFromFactory(folders, false, factory(), "");
    EXPECT_NE(failure.find(folders.SettingsPath), std::string::npos) << failure;
    EXPECT_FALSE(FileExists(folders.IniDatei));
}

// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides; its two letters before '_' give the
// language, and "C", "POSIX", "C.UTF-8" or a three-letter name give "". Row "C|de_AT|" shows that
// a set "C" stops the search instead of falling through to LC_MESSAGES.
TEST(SettingsFile, LocaleLanguageIsTheFirstSetLocalesTwoLetters)
{
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
    };
    // The three variables are restored afterwards; one that was unset comes back set to an empty
    // string.
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        saved.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
    for (const Case& c : std::vector<Case> { { "", "", "en_GB.UTF-8", "en" }, { "", "de_AT", "en_GB", "de" },
             { "fr_FR@euro", "de_AT", "en_GB", "fr" }, { "C", "de_AT", "", "" }, { "", "", "POSIX", "" },
             { "", "", "C.UTF-8", "" }, { "", "", "", "" }, { "", "", "eng", "" } }) {
        SCOPED_TRACE(std::string(c.all) + "|" + c.messages + "|" + c.lang);
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_MESSAGES", c.messages, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(LocaleLanguage(), c.language);
    }
    for (const auto& [name, value] : saved)
        ::setenv(name, value.c_str(), 1);
}
