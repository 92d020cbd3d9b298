// The XML workbook of the 2003 kind (SpreadsheetML), as marketplaces and older back-ends send it
// named .xls: <Workbook> of <Worksheet ss:Name>, each a <Table> of <Row> and <Cell>, a row or cell
// placed by its ss:Index or after the one before it (a cell merged across ss:MergeAcross more
// columns covers them), its value in <Data ss:Type> (String, Number, DateTime, Boolean, Error).

#include "platform/office/MemoryWorkbook.h"
#include "platform/office/SheetLimits.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace office::detail {

namespace {

    const QString SpreadsheetNamespace = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

    // A DateTime as the serial of the 1900 date system ("2026-12-01T09:15:00.000"); false when it
    // is none.
    bool dateSerial(QStringView text, double& serial)
    {
        QDateTime moment = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
        if (!moment.isValid())
            moment = QDateTime::fromString(text.toString(), Qt::ISODate);
        if (!moment.isValid())
            return false;
        // The text carries no zone: its date and time are taken as written.
        serial = double(moment.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay())
            + moment.time().msecsSinceStartOfDay() / 86400000.0;
        return serial >= 0;
    }

    class SpreadsheetXml {
    public:
        SpreadsheetXml(QIODevice& device, const QString& path, MemoryWorkbook& workbook, SheetLimits& limits)
            : m_xml(&device)
            , m_path(path)
            , m_workbook(workbook)
            , m_limits(limits)
        {
        }

        void read()
        {
            bool workbookSeen = false;
            while (!m_xml.atEnd()) {
                if (m_xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (!workbookSeen) {
                    if (!isSpreadsheet(u"Workbook"))
                        fail(QStringLiteral("不是XML工作簿"));
                    workbookSeen = true;
                } else if (isSpreadsheet(u"Worksheet")) {
                    readWorksheet();
                }
            }
            if (m_xml.hasError())
                fail(m_xml.errorString());
            if (!workbookSeen)
                fail(QStringLiteral("不是XML工作簿"));
        }

    private:
        bool isSpreadsheet(QStringView name) const
        {
            return m_xml.namespaceUri() == SpreadsheetNamespace && m_xml.name() == name;
        }

        QStringView attribute(QStringView name) const
        {
            return m_xml.attributes().value(SpreadsheetNamespace, name.toString());
        }

        // A positive ss:Index or ss:MergeAcross; `otherwise` when the element has none.
        int number(QStringView name, int otherwise) const
        {
            const QStringView text = attribute(name);
            if (text.isEmpty())
                return otherwise;
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok || value < 0)
                fail(QStringLiteral("%1“%2”无效").arg(name, text));
            return value;
        }

        [[noreturn]] void fail(const QString& what) const
        {
            QString where = m_place + QStringLiteral("第%1行").arg(m_xml.lineNumber());
            throw WorkbookError(damagedMessage(m_path, where, what));
        }

        void readWorksheet()
        {
            QString name = attribute(u"Name").toString();
            if (name.isEmpty())
                name = QStringLiteral("Sheet%1").arg(m_workbook.sheetNames().size() + 1);
            MemorySheet& sheet = m_workbook.addSheet(name);
            m_place = QStringLiteral("工作表“%1” ").arg(name);
            m_limits.setSheetPlace(m_place);
            int row = 0;
            size_t nextCheck = 0;
            while (m_xml.readNextStartElement()) {
                if (!isSpreadsheet(u"Table")) {
                    m_xml.skipCurrentElement();
                    continue;
                }
                while (m_xml.readNextStartElement()) {
                    if (!isSpreadsheet(u"Row")) {
                        m_xml.skipCurrentElement();
                        continue;
                    }
                    const int index = number(u"Index", row + 1);
                    if (index <= row)
                        fail(QStringLiteral("第%1行排在第%2行之后，行的顺序不对").arg(index).arg(row));
                    row = index;
                    m_limits.checkPlace(row, 1);
                    readRow(sheet, row);
                    if (sheet.cellCount() >= nextCheck) {
                        m_limits.checkMemory(sheet, row);
                        nextCheck = sheet.cellCount() + 16384;
                    }
                }
            }
            m_limits.checkMemory(sheet, row);
            m_limits.sheetDone(sheet);
        }

        void readRow(MemorySheet& sheet, int row)
        {
            int column = 0;
            while (m_xml.readNextStartElement()) {
                if (!isSpreadsheet(u"Cell")) {
                    m_xml.skipCurrentElement();
                    continue;
                }
                const int index = number(u"Index", column + 1);
                if (index <= column)
                    fail(QStringLiteral("单元格位置“%1”无效").arg(index));
                column = index;
                m_limits.checkPlace(row, column);
                const int across = number(u"MergeAcross", 0);
                while (m_xml.readNextStartElement()) {
                    if (isSpreadsheet(u"Data"))
                        readData(sheet, row, column);
                    else
                        m_xml.skipCurrentElement();
                }
                column = int(std::min<qint64>(qint64(column) + across, MaxColumns + 1));
            }
        }

        void readData(MemorySheet& sheet, int row, int column)
        {
            const QString type = attribute(u"Type").toString();
            // Rich text keeps its characters in elements of its own within <Data>.
            const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            m_limits.checkLength(text.size(), row, column);
            if (text.isEmpty())
                return;
            if (type == u"Number") {
                bool ok = false;
                const double value = QStringView(text).trimmed().toDouble(&ok);
                if (ok) {
                    sheet.setValue(row, column, value, CellKind::Number);
                    return;
                }
            } else if (type == u"DateTime") {
                double serial = 0;
                if (dateSerial(text, serial)) {
                    sheet.setValue(row, column, serial, CellKind::Date);
                    return;
                }
            } else if (type == u"Boolean") {
                const QString value = text.trimmed();
                if (value == u"1" || value == u"0") {
                    sheet.setValue(row, column, value == u"1" ? 1 : 0, CellKind::Boolean);
                    return;
                }
            } else if (type == u"Error") {
                sheet.setCell(row, column, text, CellKind::Error);
                return;
            }
            sheet.setCell(row, column, text, CellKind::Text);
        }

        QXmlStreamReader m_xml;
        const QString& m_path;
        MemoryWorkbook& m_workbook;
        SheetLimits& m_limits;
        QString m_place;
    };

} // namespace

std::unique_ptr<Workbook> readSpreadsheetXml(const QString& path, size_t memoryLimit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(path, file.errorString()));
    // The reader holds a text whole before it is cut to a cell: the file must fit as text.
    if (quint64(file.size()) * 2 > memoryLimit)
        throw WorkbookError(tooLargeMessage(path, QFileInfo(path).fileName()));
    auto workbook = std::make_unique<MemoryWorkbook>();
    SheetLimits limits(path, memoryLimit);
    SpreadsheetXml(file, path, *workbook, limits).read();
    return workbook;
}

} // namespace office::detail
