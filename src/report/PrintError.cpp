/*
 * Carries a print failure as number, source and description, and folds other exceptions into that
 * form so that a handler has one type to report.
 */
#include "report/PrintError.h"

#include "report/FlexGridModel.h"

namespace report {

PrintError::PrintError(int number, const QString& source, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_source(source)
    , m_description(description)
{
}

PrintError toPrintError(std::exception_ptr error)
{
    // PrintError is itself a std::exception, so its handler must come first or its number would be
    // replaced by 482.
    try {
        std::rethrow_exception(error);
    } catch (const PrintError& e) {
        return e;
    } catch (const FlexGridError& e) {
        return PrintError(FlexGridError::Number, QStringLiteral("MSFlexGrid"), QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        return PrintError(PrintError::PrinterFailure, QStringLiteral("PrintClsMod"), QString::fromStdString(e.what()));
    } catch (...) {
        return PrintError(PrintError::PrinterFailure, QStringLiteral("PrintClsMod"), QStringLiteral("未知错误"));
    }
}

} // namespace report
