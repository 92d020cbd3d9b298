// hostile_file_check FILE...: puts each file through what the program does with a file of its
// kind and prints the outcome, one line each: a workbook (.xlsx, .xls, .csv) is opened and every
// cell read, a template (.docx) is filled, a text from the site (.txt) is decoded, split into its
// lines and shown as plain text in a text box, as the announcement window and the version notice
// show it. A crash, a hang or a failure to answer is the check's failure; run under
// /usr/bin/time -v it gives the time and peak memory of each.

#include "FuzzInput.h"
#include "platform/GbkText.h"
#include "platform/office/DocxFiller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString check(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("docx")) {
        QTemporaryDir dir;
        try {
            const int replaced = office::DocxFiller({ { QStringLiteral("#收件人姓名#"), QStringLiteral("张三") } })
                                     .fill(path, dir.filePath(QStringLiteral("temp.docx")));
            return QStringLiteral("filled, %1 placeholders").arg(replaced);
        } catch (const office::DocumentError& e) {
            return e.message();
        }
    }
    if (suffix == QLatin1String("txt")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot open");
        QStringList lines = platform::decodeGbk(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // a final line break ends the last line
        QPlainTextEdit box;
        box.setPlainText(lines.join(QLatin1Char('\n')));
        return QStringLiteral("shown as plain text, %1 lines, last: %2")
            .arg(lines.size())
            .arg(lines.value(lines.size() - 1).left(60));
    }
    try {
        const auto workbook = office::Workbook::open(path);
        fuzzing::readAllCells(*workbook);
        return QStringLiteral("read, sheets: %1").arg(workbook->sheetNames().join(QLatin1Char(',')));
    } catch (const office::WorkbookError& e) {
        return e.message();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString outcome = check(QString::fromLocal8Bit(argv[i]));
        std::printf(
            "%s: %lld ms: %s\n", argv[i], static_cast<long long>(clock.elapsed()), outcome.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
