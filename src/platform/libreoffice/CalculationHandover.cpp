#include "platform/libreoffice/CalculationHandover.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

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

bool copyForCalculation(const QString& workbook, const QString& target) { return QFile::copy(workbook, target); }

} // namespace office::sandbox
