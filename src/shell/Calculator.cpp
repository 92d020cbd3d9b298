/*
 * Finds a desktop calculator and launches it, searching again at each start, so one installed
 * meanwhile is found.
 */
#include "shell/Calculator.h"

#include "platform/ui/Desktop.h"

#include <QStandardPaths>

namespace shell {

QString findCalculator()
{
    // Order is preference: with only kcalc and xcalc installed, kcalc wins.
    for (const char* name : { "gnome-calculator", "galculator", "kcalc", "xcalc" }) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool startCalculator()
{
    const QString program = findCalculator();
    if (program.isEmpty())
        return false;
    return ui::startProgram(program);
}

} // namespace shell
