// Tfm_Config without its window: what OK, Load and Save write, and what they leave alone.

#include <gtest/gtest.h>

#include "maintenance/ConfigRecordEditor.h"
#include "maintenance/ConfigSamples.h"
#include "maintenance/EditorTestSupport.h"
#include "station/FileFunctions.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// The work file holds the sample record as the two-line text format before each test.
struct RecordEditorTest : ::testing::Test {
    RecordEditorTest() { WriteFile(rig.workFile(), RecordText(SampleRecord())); }

    // Created and shown, as the window does.
    ConfigRecordEditor& shown()
    {
        EXPECT_TRUE(editor.Create()) << editor.error();
        editor.FormShow();
        return editor;
    }

    EditorRig rig;
    ConfigRecordEditor editor { rig.context() };
};

} // namespace

TEST_F(RecordEditorTest, ReadsItsWorkFileWhenCreated)
{
    shown();
    EXPECT_EQ(editor.ConfigBuf, SampleRecord());
    // The CRC kept for the record covers its first 124 bytes.
    EXPECT_EQ(editor.ModifyCRC, CRCCheck(SampleRecord().data(), 124));
    EXPECT_EQ(editor.form().text("bx_DevName"), "TARN 1234");
}

TEST_F(RecordEditorTest, AWorkFileThatIsNoConfigurationFailsTheCreation)
{
    // A single line is refused with a message about two lines; a missing file also fails the
    // creation.
    WriteFile(rig.workFile(), "TARN 1234 0102\r\n");
    EXPECT_FALSE(editor.Create());
    EXPECT_NE(editor.error().find("two lines"), std::string::npos);
    std::filesystem::remove(rig.workFile());
    EXPECT_FALSE(editor.Create());
}

TEST_F(RecordEditorTest, OkWithoutAChangeWritesTheFileButAnswersCancel)
{
    shown();
    // The work file is padded after it has been read; an unchanged OK rewrites it without the
    // padding yet still answers Cancel.
    WriteFile(rig.workFile(), RecordText(SampleRecord()) + std::string(50, '\x1A'));
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Cancel);
    EXPECT_EQ(ReadFile(rig.workFile()), RecordText(SampleRecord()));
}

TEST_F(RecordEditorTest, OkAfterAChangeAnswersOkWithTheChangeInTheFile)
{
    shown();
    // The record stores 600 high byte first, 02 58, unlike the low-first values of the
    // generation-30 file.
    editor.form().setValue("V_PwrOffTime", 600);
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Ok);
    TConfigBuf expected = SampleRecord();
    expected[SWConfigBuf2] = 0x02;
    expected[SWConfigBuf2 + 1] = 0x58;
    EXPECT_EQ(ReadFile(rig.workFile()), RecordText(expected));
}

TEST_F(RecordEditorTest, AnInvalidFieldSeparatorKeepsTheWindowOpenAndWritesNothing)
{
    shown();
    // An empty separator is refused; neither the file nor ConfigBuf takes any of the pending
    // edits, the power-off time included.
    editor.form().setText("V_FieldSeparator", "");
    editor.form().setValue("V_PwrOffTime", 600);
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::StayOpen);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(ReadFile(rig.workFile()), RecordText(SampleRecord()));
    EXPECT_EQ(editor.ConfigBuf, SampleRecord());

    // The power-off change is still pending, so fixing the separator makes OK answer Ok.
    editor.form().setText("V_FieldSeparator", "2C");
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Ok);
}

TEST_F(RecordEditorTest, LoadFillsThePagesAndCountsAsAChange)
{
    shown();
    TConfigBuf other = SampleRecord();
    other[SWConfigBuf1 + 65] = 5; // Schweden
    WriteFile(rig.folder / "other.cfg", RecordText(other));
    rig.files.openAnswer = rig.folder / "other.cfg";
    editor.bn_CfgLoadClick();
    // The dialog strings are checked as the editor sets them.
    EXPECT_EQ(rig.files.opened.at(0).Title, "Save Configuration");
    EXPECT_EQ(rig.files.opened.at(0).FileName, "*.cfg");
    EXPECT_EQ(rig.files.opened.at(0).Filter, "Configurations-Datei|*.cfg");
    EXPECT_EQ(editor.form().value("bx_Country"), 5);
    // The same bytes as the file, yet OK counts it as a change.
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::Ok);
    EXPECT_EQ(ReadFile(rig.workFile()), RecordText(other));
}

TEST_F(RecordEditorTest, ADamagedFileFromLoadKeepsWhatIsShown)
{
    shown();
    editor.form().setValue("bx_Country", 2);
    // A damaged file gives one message naming it; ConfigBuf and the user's unsaved country choice
    // both stay.
    WriteFile(rig.folder / "bad.cfg", "TARN\r\nZZ\r\n");
    rig.files.openAnswer = rig.folder / "bad.cfg";
    editor.bn_CfgLoadClick();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_NE(rig.messages.shown[0].find("bad.cfg"), std::string::npos);
    EXPECT_EQ(editor.ConfigBuf, SampleRecord());
    EXPECT_EQ(editor.form().value("bx_Country"), 2);
}

TEST_F(RecordEditorTest, SaveWritesTheChosenFileWithoutAsking)
{
    shown();
    WriteFile(rig.folder / "noname.cfg", "old");
    editor.form().setValue("bx_Language", 2);
    rig.files.saveAnswer = rig.folder / "noname.cfg";
    // Unlike the generation-30 editor, Save overwrites an existing file without a question and
    // leaves the work file alone.
    editor.bn_CfgSaveClick();
    EXPECT_EQ(rig.files.saved.at(0).FileName, "noname.cfg");
    EXPECT_EQ(rig.files.saved.at(0).Filter, "Configuaration-Datei|*.cfg");
    EXPECT_TRUE(rig.messages.shown.empty());
    TConfigBuf expected = SampleRecord();
    expected[SWConfigBuf1 + 66] = 2;
    EXPECT_EQ(ReadFile(rig.folder / "noname.cfg"), RecordText(expected));
    EXPECT_EQ(ReadFile(rig.workFile()), RecordText(SampleRecord()));
}

TEST_F(RecordEditorTest, AFileThatCannotBeWrittenIsReportedAndTheWindowStays)
{
    shown();
    // A folder that does not exist gives one message; replacing the work file by a directory then
    // makes OK fail to write, and the window stays open.
    rig.files.saveAnswer = rig.folder / "missing/folder/x.cfg";
    editor.bn_CfgSaveClick();
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    std::filesystem::remove(rig.workFile());
    std::filesystem::create_directory(rig.workFile());
    editor.form().setValue("bx_Language", 2);
    EXPECT_EQ(editor.bn_CfgOKClick(), EditorClose::StayOpen);
}

TEST_F(RecordEditorTest, TheProtocolBlockFollowsTheHandshakeList)
{
    shown();
    // Handshake 0 disables the block-length field and 4 enables it; the change handler must run
    // after setting the value.
    editor.form().setValue("L_Handshake", 0);
    editor.L_HandshakeChanged();
    EXPECT_FALSE(editor.form().enabled("V_RFBlockLng"));
    editor.form().setValue("L_Handshake", 4);
    editor.L_HandshakeChanged();
    EXPECT_TRUE(editor.form().enabled("V_RFBlockLng"));
}
