// The standard message boxes as windows: titles and button captions from the language file,
// the answer of each button, and a box closed without a button; the open dialog's filters.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include "shell/ui/QtFileDialogs.h"
#include "shell/ui/QtMessageDialogs.h"
#include "support/TempDir.h"
#include "support/WidgetsApp.h"

using namespace talvix;
using namespace talvix::test;

namespace {

struct Seen {
    QString title;
    QStringList buttons; // captions, in the order laid out
};

// Shows a box and, once it is up, notes what it shows and presses the button named key (Escape
// when key is empty).
template <class Show> Seen answer(const Show& show, const char* key)
{
    Seen seen;
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        if (*key)
            box->findChild<QAbstractButton*>(key)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    show();
    return seen;
}

class QtMessageBoxes : public ::testing::Test {
protected:
    QtMessageBoxes()
    {
        WidgetsApp();
        WriteFile(root / "Talvix5.lng",
            "[LABEL]\nSMsgDlgConfirm=Bestätigen\nSMsgDlgError=Fehler\nSMsgDlgYes=&Ja\nSMsgDlgNo=&Nein\n"
            "SMsgDlgCancel=Abbrechen\n");
        texts.SetLanguageFile(root / "Talvix5.lng");
    }
    TempDir root;
    MessageBoxTexts texts;
    QtMessageDialogs dialogs { texts };
};

TEST_F(QtMessageBoxes, TitlesButtonsAndAnswersComeFromTheCatalogue)
{
    struct Case {
        TMsgDlgType type;
        unsigned buttons;
        const char* press;
        TModalResult result;
        const char* title;
        QStringList captions;
    };
    const Case cases[] = {
        { TMsgDlgType::mtConfirmation, mbYes | mbNo, "SMsgDlgYes", TModalResult::mrYes, "Bestätigen",
            { "&Ja", "&Nein" } },
        { TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, "SMsgDlgNo", TModalResult::mrNo, "Bestätigen",
            { "&Ja", "&Nein", "Abbrechen" } },
        // Escape refuses with Cancel where there is one, else with No.
        { TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, "", TModalResult::mrCancel, "Bestätigen",
            { "&Ja", "&Nein", "Abbrechen" } },
        { TMsgDlgType::mtConfirmation, mbYes | mbNo, "", TModalResult::mrNo, "Bestätigen", { "&Ja", "&Nein" } },
        // A key missing from the file shows the key.
        { TMsgDlgType::mtError, mbOK, "SMsgDlgOK", TModalResult::mrOk, "Fehler", { "SMsgDlgOK" } },
        { TMsgDlgType::mtWarning, mbAbort | mbRetry | mbIgnore, "SMsgDlgRetry", TModalResult::mrRetry, "SMsgDlgWarning",
            { "SMsgDlgAbort", "SMsgDlgRetry", "SMsgDlgIgnore" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        TModalResult result = TModalResult::mrNone;
        const Seen seen = answer([&] { result = dialogs.MessageDlg("Frage?", c.type, c.buttons); }, c.press);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        QStringList sortedSeen = seen.buttons;
        QStringList sortedWanted = c.captions;
        sortedSeen.sort();
        sortedWanted.sort();
        EXPECT_EQ(sortedSeen, sortedWanted);
    }
}

TEST_F(QtMessageBoxes, ThePlainMessageHasTheApplicationTitle)
{
    const Seen seen = answer([&] { dialogs.ShowMessage("Hinweis"); }, "SMsgDlgOK");
    EXPECT_EQ(seen.title, "Talvix5");
    EXPECT_EQ(seen.buttons, QStringList { "SMsgDlgOK" });
}

TEST(QtFileDialogFilters, PairsBecomeNameFilters)
{
    struct Case {
        const char* filter;
        QStringList filters;
    };
    const Case cases[] = {
        { "All|*.*|Text File |*.txt", { "All (*)", "Text File (*.txt)" } },
        { "Programme|*.mot;*.apk", { "Programme (*.mot *.apk)" } },
        { "", {} },
        { "Dangling", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameFilters(c.filter), c.filters) << c.filter;
}

} // namespace
