#include "shell/Application.h"

#include "platform/db/AppDatabase.h"
#include "shell/SystemSchema.h"

#include <QApplication>
#include <QLabel>

namespace shell {

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvella"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
    registerAllSchemas();
    QLabel placeholder(QStringLiteral("Quorvella"));
    placeholder.show();
    return app.exec();
}

} // namespace shell
