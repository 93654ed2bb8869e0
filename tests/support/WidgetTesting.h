#pragma once
// What widget tests share: one QApplication on the offscreen platform, answers to modal dialogs
// opened by the code under test, message boxes recorded instead of shown, and screenshots.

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

namespace talvix::test {

class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "widget_tests";
        static char* argv[] = { name, nullptr };
        if (!QApplication::instance()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            new QApplication(argc, argv);
        }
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

// Saves a picture of the widget under TALVIX_SCREENSHOT_DIR (when set), for looking at it.
inline void saveScreenshot(QWidget& widget, const std::string& name)
{
    const char* dir = std::getenv("TALVIX_SCREENSHOT_DIR");
    if (!dir)
        return;
    widget.adjustSize();
    widget.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

} // namespace talvix::test
