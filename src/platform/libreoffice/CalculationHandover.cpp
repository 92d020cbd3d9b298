#include "platform/libreoffice/CalculationHandover.h"

#include "platform/FolderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace office::sandbox {

namespace {
    const QString TimeoutMessage = QStringLiteral("计算超过%1秒仍未完成，已停止");
} // namespace

QString Serving::timedOut() const
{
    return TimeoutMessage.arg(std::chrono::duration_cast<std::chrono::seconds>(m_request->limit).count());
}

QString copyName(const QString& workbook)
{
    const QString own = QFileInfo(workbook).fileName();
    const QString suffix = QFileInfo(workbook).suffix().toLower();
    static const QRegularExpression Ending(QStringLiteral("^[a-z0-9]{1,8}$"));
    const bool ending = Ending.match(suffix).hasMatch();
    const bool whole = ending && !own.startsWith(QLatin1Char('.')) && own == own.trimmed()
        && QFile::encodeName(own).size() <= 200
        && std::none_of(own.begin(), own.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (whole)
        return own;
    return QStringLiteral("workbook") + (ending ? QLatin1Char('.') + suffix : QString());
}

bool copyForCalculation(const QString& workbook, const QString& target)
{
    // Read as the operator's file is (a link he chose is followed, a pipe refused), written into
    // the work folder as any file there: never through a link at its name.
    try {
        const std::optional<QByteArray> bytes = platform::readFileAt(workbook, platform::Place::ChosenByOperator);
        if (!bytes)
            return false;
        platform::writeFileAt(target, *bytes);
        return true;
    } catch (const platform::Refusal&) {
        return false;
    } catch (const platform::FolderFileFailure&) {
        return false;
    }
}

} // namespace office::sandbox
