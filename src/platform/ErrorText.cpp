#include "platform/ErrorText.h"

#include "platform/db/DbError.h"
#include "platform/office/Workbook.h"

namespace platform {

SourcedError::SourcedError(const QString& source, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_source(source)
    , m_description(description)
{
}

ErrorText errorText(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const SourcedError*>(&error))
        return { e->source(), e->description() };
    if (const auto* e = dynamic_cast<const db::DbError*>(&error))
        return { QStringLiteral("SQLite"), e->message() };
    if (const auto* e = dynamic_cast<const office::WorkbookError*>(&error))
        return { QStringLiteral("Excel"), e->message() };
    return { QString::fromLatin1(ProgramErrorSource), QString::fromUtf8(error.what()) };
}

QString labelledErrorMessage(const std::exception& error, const QString& label)
{
    const ErrorText text = errorText(error);
    return text.source + label + text.description;
}

QString plainErrorMessage(const std::exception& error)
{
    const ErrorText text = errorText(error);
    return text.source + text.description;
}

} // namespace platform
