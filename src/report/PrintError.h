#pragma once

#include <QString>

#include <stdexcept>

namespace report {

// A failure of the report engine or its output, as the print dialog reports it: a number, the
// part that failed (source) and a description.
class PrintError : public std::runtime_error {
public:
    PrintError(int number, const QString& source, const QString& description);

    int number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

    // Error numbers of our own; the rest follow the grid's and printer's usual numbers.
    static constexpr int ColumnTooWide = 30001;
    static constexpr int RowTooTall = 30002;
    static constexpr int NoGrid = 91; // the grid to print was never set
    static constexpr int PrinterFailure = 482;

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// Turns whatever a print or preview threw into a PrintError (grid index errors, anything else).
PrintError toPrintError(std::exception_ptr error);

} // namespace report
