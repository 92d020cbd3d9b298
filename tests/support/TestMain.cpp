#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test program runs on Qt's offscreen platform with a 1280x1024 screen at 96 dpi, so
// window geometry is the same on every machine.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = QDir::tempPath() + QStringLiteral("/quorvella-offscreen-screen.json");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
            file.close();
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvella"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
