/*
 * Turns a caught exception into a source name and a description, then joins the two into message
 * text. Both message functions go through errorText, so an exception gets the same source name in
 * either wording.
 */
#include "orders/ErrorText.h"

#include "orders/ColumnImport.h"
#include "platform/db/DbError.h"
#include "platform/office/Workbook.h"

namespace orders {

ErrorText errorText(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const db::DbError*>(&error))
        return { QStringLiteral("SQLite"), e->message() };
    if (const auto* e = dynamic_cast<const office::WorkbookError*>(&error))
        return { QStringLiteral("Excel"), e->message() };
    if (const auto* e = dynamic_cast<const ImportError*>(&error))
        return { QStringLiteral("Excel"), e->description() };
    return { QStringLiteral("Quorvella"), QString::fromStdString(error.what()) };
}

QString labelledErrorMessage(const std::exception& error, const QString& label)
{
    const ErrorText text = errorText(error);
    // Nothing is put between the parts, so the label must bring its own spacing or punctuation.
    return text.source + label + text.description;
}

QString plainErrorMessage(const std::exception& error)
{
    const ErrorText text = errorText(error);
    return text.source + text.description;
}

} // namespace orders
