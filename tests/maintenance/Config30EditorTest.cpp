// Tfm_Config30 without its window: OK, Load, Save, CfgLoad and CfgSave, the older-file question and
// the serial-number rules.

#include <gtest/gtest.h>

#include "maintenance/Config30Editor.h"
#include "maintenance/Config30Pages.h"
#include "maintenance/ConfigSamples.h"
#include "maintenance/EditorTestSupport.h"
#include "platform/LocalDateTime.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Offset of the serial number in the file: the 12-byte header plus offset 4 inside the device
// block, which is the same 16 the serial-edit test copies to.
constexpr std::size_t SerNo = 12 + 4;

// Overwrites the nine serial bytes in place. Pass exactly nine bytes so the image keeps its
// length; the std::string(text, 9) form keeps the trailing NULs, which a plain literal would drop.
std::string withSerial(std::string bytes, const std::string& serial9)
{
    bytes.replace(SerNo, 9, serial9);
    return bytes;
}

struct Config30EditorTest : ::testing::Test {
    // The body runs after every member exists, so the work file is on disk before any test calls
    // Create, which is where the editor reads it.
    Config30EditorTest() { WriteFile(rig.workFile(), work); }

    // Does what the window does before the user sees it. EXPECT rather than ASSERT lets the
    // calling test go on and report its own checks even if Create fails.
    Config30Editor& shown()
    {
        EXPECT_TRUE(editor.Create()) << editor.error();
        editor.FormShow();
        return editor;
    }

    EditorRig rig;
    // Generation 3 with serial 123456: the older-file test treats a generation-2 image as older
    // than this one, and a serial that is not all zeros leaves the serial edit closed.
    const std::string work = withSerial(ImageBytes({}, 3), std::string("123456\0\0\0", 9));
    // Declared after rig so that rig.context() is built before the editor takes it.
    Config30Editor editor { rig.context() };
};

} // namespace

TEST_F(Config30EditorTest, OkWithoutAChangeClosesWithCancelAndWritesNothing)
{
    // Seventy-three padding bytes after the image; the exact comparison afterwards proves that an
    // unchanged OK does not rewrite the file, since a rewrite would drop them.
    WriteFile(rig.workFile(), work + std::string(73, '\x1A'));
    shown();
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Cancel);
    EXPECT_EQ(ReadFile(rig.workFile()), work + std::string(73, '\x1A'));
}

TEST_F(Config30EditorTest, OkAfterAChangeWritesTheConfiguration)
{
    shown();
    editor.form().setValue("se_SoundVolume", 2);
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Ok);
    std::string expected = work;
    // The volume is a two-byte low-first value at offset 3 of the sound block, which starts at 12
    // + 63 + 87 = 162, so 2 lands as 02 00 at 165 and 166.
    expected[12 + 63 + 87 + 3] = 2;
    expected[12 + 63 + 87 + 4] = 0;
    EXPECT_EQ(ReadFile(rig.workFile()), expected);
}

TEST_F(Config30EditorTest, AnInvalidMaskKeepsTheWindowOpenAndWritesNothing)
{
    shown();
    // The valid volume change shows that nothing at all is written when any field is refused, and
    // the one message must quote the rejected text.
    editor.form().setValue("se_SoundVolume", 6);
    editor.form().setText("ed_RepeatMask", "XYZ");
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::StayOpen);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_NE(rig.messages.shown[0].find("XYZ"), std::string::npos);
    EXPECT_EQ(ReadFile(rig.workFile()), work);
}

TEST_F(Config30EditorTest, AWorkFileWhoseBlocksDoNotFitFailsTheCreation)
{
    std::string damaged = work;
    // Byte 14 is the device block's size field (header 12 plus 2); 40 makes the blocks impossible
    // to lay out, so Create fails before any page is filled.
    damaged[14] = 40;
    WriteFile(rig.workFile(), damaged);
    EXPECT_FALSE(editor.Create());
    EXPECT_FALSE(editor.HasConfiguration());
    EXPECT_NE(editor.error().find("device block of 40 bytes"), std::string::npos);
}

TEST_F(Config30EditorTest, AnOlderFileIsTakenOnlyWhenTheUserAgrees)
{
    shown();
    // Generation 2 with a 70-byte device block; the 70 also makes the accepted image visibly
    // different from the work bytes.
    const std::string older = ImageBytes({ 70, 87, 5, 16, 0 }, 2);
    WriteFile(rig.folder / "older.cfg", older);

    // Each answer is used for the one question this call asks. Declining keeps the image the
    // editor already holds.
    rig.messages.answers = { TModalResult::mrNo };
    EXPECT_EQ(editor.ReadConfigFile(rig.folder / "older.cfg"), Config30Editor::ReadResult::Declined);
    EXPECT_EQ(rig.messages.shown.back(), Config30Editor::OlderFileQuestion);
    EXPECT_EQ(editor.image().fileBytes(), work);

    rig.messages.answers = { TModalResult::mrYes };
    EXPECT_EQ(editor.ReadConfigFile(rig.folder / "older.cfg"), Config30Editor::ReadResult::Read);
    EXPECT_EQ(editor.image().fileBytes(), older);

    // The same generation or a newer one is taken without asking.
    const std::size_t questions = rig.messages.shown.size();
    // The work file is generation 3, the same as the image now held, so it is read with no new
    // message.
    EXPECT_EQ(editor.ReadConfigFile(rig.workFile()), Config30Editor::ReadResult::Read);
    EXPECT_EQ(rig.messages.shown.size(), questions);
}

TEST_F(Config30EditorTest, CfgLoadPutsTheSerialNumberInAndCfgSaveWritesIt)
{
    // Created but never shown, as in a batch run; CfgLoad's serial argument replaces the 999999
    // stored in the file, and CfgSave pads the six digits with NULs to nine bytes.
    Config30Editor hidden(rig.context());
    hidden.Create();
    const std::string stored = withSerial(ImageBytes({}, 4), std::string("999999\0\0\0", 9));
    WriteFile(rig.folder / "store.cfg", stored);
    EXPECT_EQ(hidden.CfgLoad(rig.folder / "store.cfg", "123457"), Config30Editor::ReadResult::Read);
    EXPECT_EQ(hidden.form().text("ed_DevSerNo"), "123457");
    ASSERT_TRUE(hidden.CfgSave(rig.folder / "storetmp")) << hidden.error();
    EXPECT_EQ(ReadFile(rig.folder / "storetmp"), withSerial(stored, std::string("123457\0\0\0", 9)));
}

TEST_F(Config30EditorTest, CfgLoadOfAnUnreadableFileChangesNothing)
{
    shown();
    // Text in the two-line record format is not a generation-30 image; Failed must leave both the
    // image and the shown serial untouched.
    WriteFile(rig.folder / "text.cfg", "TARN 1234 0102\r\n0102\r\n");
    EXPECT_EQ(editor.CfgLoad(rig.folder / "text.cfg", "000001"), Config30Editor::ReadResult::Failed);
    EXPECT_EQ(editor.image().fileBytes(), work);
    EXPECT_EQ(editor.form().text("ed_DevSerNo"), "123456");
}

TEST_F(Config30EditorTest, LoadKeepsTheSerialNumberShownAndCountsAsAChange)
{
    shown();
    // Same generation as the work file, so no question is asked; only the serial differs, which
    // shows whether Load keeps the serial on screen.
    const std::string other = withSerial(ImageBytes({}, 3), std::string("555555\0\0\0", 9));
    WriteFile(rig.folder / "configs/other.cfg", other);
    rig.files.openAnswer = rig.folder / "configs/other.cfg";
    editor.bn_CfgLoadClick();
    EXPECT_EQ(rig.files.opened.at(0).InitialDir, rig.folder / "configs/");
    EXPECT_EQ(rig.files.opened.at(0).Title, "Save Configuration");
    // The default folder follows the chosen file's folder, with a trailing slash; OK then reports
    // a change even though only Load touched the pages, and the written file is the loaded bytes
    // with the work serial.
    EXPECT_EQ(editor.context().DefaultDialogConfigPath, rig.folder / "configs/");
    EXPECT_EQ(editor.form().text("ed_DevSerNo"), "123456");
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Ok);
    EXPECT_EQ(ReadFile(rig.workFile()), withSerial(other, std::string("123456\0\0\0", 9)));
}

TEST_F(Config30EditorTest, ADamagedFileFromLoadIsReportedAndChangesNothing)
{
    shown();
    // The first 100 bytes are shorter than the size field says, so parsing fails; the message
    // names the file and OK afterwards is Cancel, so a failed Load counts as no change.
    WriteFile(rig.folder / "bad.cfg", work.substr(0, 100));
    rig.files.openAnswer = rig.folder / "bad.cfg";
    editor.bn_CfgLoadClick();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_NE(rig.messages.shown[0].find("bad.cfg"), std::string::npos);
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Cancel);
    EXPECT_EQ(ReadFile(rig.workFile()), work);
}

TEST_F(Config30EditorTest, SaveAsksBeforeItOverwrites)
{
    shown();
    // The sample image starts with mirror on; the mirror byte is at offset 6 of the display block,
    // which starts at 12 + 63 + 87 + 5 = 167.
    ASSERT_EQ(editor.form().value("DisplayMirror"), 1);
    editor.form().setValue("DisplayMirror", 0);
    const std::string target = rig.folder / "saved/noname.cfg";
    WriteFile(target, "old");
    rig.files.saveAnswer = target;

    // Answering No to the overwrite question must leave the old file's text as it was.
    rig.messages.answers = { TModalResult::mrNo };
    editor.bn_CfgSaveClick();
    EXPECT_EQ(rig.messages.shown.back(), Config30Editor::OverwriteQuestion);
    EXPECT_EQ(ReadFile(target), "old");

    // With Yes the whole edited image is written to the chosen file; the default folder follows
    // it, and the work file stays as it was because Save writes only the chosen file.
    rig.messages.answers = { TModalResult::mrYes };
    editor.bn_CfgSaveClick();
    std::string expected = work;
    expected[12 + 63 + 87 + 5 + 6] = 0;
    EXPECT_EQ(ReadFile(target), expected);
    EXPECT_EQ(editor.context().DefaultDialogConfigPath, rig.folder / "saved/");
    EXPECT_EQ(rig.files.saved.at(0).FileName, "noname.cfg");
    EXPECT_EQ(ReadFile(rig.workFile()), work);
}

TEST_F(Config30EditorTest, ANewSerialNumberMayRebuildTheCreationDate)
{
    shown();
    // Today as a 1899-based day number, the form in which the creation date is stored.
    const int today = DayNumberOf(LocalDateTime { 2024, 3, 18 }.dayNumber());
    editor.SerialNumberLeft(today);
    // Leaving the serial edit asks only after SerialNumberTyped has marked a change; Cancel keeps
    // the old date and Ok replaces it with today.
    EXPECT_TRUE(rig.messages.shown.empty()) << "nothing was typed";

    editor.SerialNumberTyped();
    rig.messages.answers = { TModalResult::mrCancel };
    editor.SerialNumberLeft(today);
    EXPECT_EQ(rig.messages.shown.back(), Config30Editor::RebuildDateQuestion);
    EXPECT_NE(editor.form().text("CreationDate"), "18.03.2024");

    editor.SerialNumberTyped();
    rig.messages.answers = { TModalResult::mrOk };
    editor.SerialNumberLeft(today);
    EXPECT_EQ(editor.form().text("CreationDate"), "18.03.2024");
    // The Ok answer cleared the typed flag, so leaving again asks nothing and the count stays at
    // two.
    editor.SerialNumberLeft(today);
    EXPECT_EQ(rig.messages.shown.size(), 2u) << "asked once per change";

    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Ok);
    const std::string written = ReadFile(rig.workFile());
    // The creation date is two bytes, low first, at offset 57 of the device block.
    EXPECT_EQ(static_cast<std::uint8_t>(written[12 + 57]) | static_cast<std::uint8_t>(written[12 + 58]) << 8, today);
}

TEST_F(Config30EditorTest, AltShiftOnTheDeviceNameOpensTheSerialNumber)
{
    shown();
    // The sample serial 123456 keeps the edit closed; Alt+Shift opens it and puts six zeros in it.
    EXPECT_FALSE(editor.form().enabled("ed_DevSerNo"));
    editor.DevNameAltShiftPressed();
    EXPECT_TRUE(editor.form().enabled("ed_DevSerNo"));
    EXPECT_EQ(editor.form().text("ed_DevSerNo"), "000000");
}
