/*
 * Asks the platform layer whether a path may be written and, if it returns a reason against it,
 * shows that reason.
 */
#include "printdll/LibraryMessages.h"

#include "platform/WriteTarget.h"
#include "platform/ui/Dialogs.h"

namespace quillon {

QString applicationName() { return QStringLiteral("Quillon"); }

bool refuseWriteTarget(const QString& path)
{
    const QString refusal = platform::writeTargetRefusal(path);
    if (refusal.isEmpty())
        return false;
    ui::message(refusal, applicationName(), ui::Icon::Exclamation);
    return true;
}

} // namespace quillon
