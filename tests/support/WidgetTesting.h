#pragma once
// What dialog tests share beyond WidgetsApp: a fixture with the application, answers to modal
// dialogs opened by the code under test, message boxes recorded instead of shown, pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageDialogs.h"
#include "support/WidgetsApp.h"

namespace talvix::test {

class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        WidgetsApp();
    }
};

// Runs answer on the next modal dialog of type Dialog as soon as it is shown (the code under
// test is then inside its exec()). Fails the test when none comes within a few seconds.
template <class Dialog> void answerNextModal(std::function<void(Dialog&)> answer)
{
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        } else if (++*tries > 500) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className() << " was shown";
        }
    });
    poll->start(10);
}

class RecordedMessages final : public MessageDialogs {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned) override
    {
        shown.push_back(text);
        types.push_back(type);
        return TModalResult::mrOk;
    }
    std::vector<std::string> shown;
    std::vector<TMsgDlgType> types;
};

// A picture of a dialog at its natural size (SavePicture), also when it is not shown.
inline void saveScreenshot(QWidget& widget, const std::string& name)
{
    widget.adjustSize();
    SavePicture(widget, name);
}

} // namespace talvix::test
