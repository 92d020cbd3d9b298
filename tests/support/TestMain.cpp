#include "platform/ui/ApplicationSetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Every test program runs on Qt's offscreen platform with a 1280x1024 screen at 96 dpi, so
// window geometry is the same on every machine, and in Chinese whatever the machine's locale.
int main(int argc, char** argv)
{
    QString config;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        // One file per process: test programs run in parallel and must never read a half-written one.
        config = QDir::tempPath()
            + QStringLiteral("/quorvella-offscreen-screen-%1.json").arg(QCoreApplication::applicationPid());
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
            file.close();
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("quorvella"));
        QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
        ui::prepareApplication(app);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!config.isEmpty())
        QFile::remove(config);
    return result;
}
