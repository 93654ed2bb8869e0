#pragma once
// Widget tests share one QApplication per test binary, on the platform CTest sets (offscreen).
// Pictures of windows go to the build folder's test-artifacts/, so a person can look at them.

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <string>

namespace talvix::test {

inline QApplication& WidgetsApp()
{
    static int argc = 1;
    static char name[] = "widget_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        app = new QApplication(argc, argv);
    return *app;
}

// Lets posted and queued work run (menu commands run from the loop).
inline void ProcessEvents()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

inline std::string ArtifactFolder()
{
    return TALVIX_TEST_ARTIFACTS_DIR;
}

inline void SavePicture(QWidget& window, const std::string& name)
{
    std::filesystem::create_directories(ArtifactFolder());
    window.grab().save(QString::fromStdString(ArtifactFolder() + "/" + name + ".png"));
}

} // namespace talvix::test
