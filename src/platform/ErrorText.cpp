#include "platform/ErrorText.h"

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
