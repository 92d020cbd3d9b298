#include "platform/import/CalculatedWorkbook.h"

#include "platform/import/StoredResults.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Progress.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <future>

namespace imports {

namespace {

    // A cold LibreOffice start on a busy machine takes a minute or two before the workbook.
    constexpr std::chrono::milliseconds CalculationTimeLimit = std::chrono::minutes(4);

} // namespace

office::WorkbookError uncalculatedRefusal(
    const QString& fileName, const office::UncalculatedFormulas& formulas, const QString& why)
{
    QString cells = formulas.cells.join(QStringLiteral("、"));
    if (formulas.count > formulas.cells.size())
        cells += QStringLiteral("等%1个单元格").arg(formulas.count);
    return office::WorkbookError(
        QStringLiteral("%1：单元格%2是公式，文件中没有计算结果，无法用 LibreOffice 计算（%3）。"
                       "请在电子表格程序中打开并保存这个文件后再读取")
            .arg(fileName, cells, why));
}

std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(
    ui::Progress& progress, const QString& fileName, const QString& sheetName, QObject* context)
{
    std::optional<std::unique_ptr<office::Workbook>> read = progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [fileName](const std::atomic_bool&) { return office::Workbook::open(fileName); });
    if (!read)
        return std::nullopt;
    const office::UncalculatedFormulas formulas = (*read)->uncalculatedFormulas(sheetName);
    if (formulas.isEmpty())
        return read;
    const std::shared_ptr<const office::Workbook> asStored = std::move(*read);

    // The copy's folder goes when the last of the job and the reading of the copy is done.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        throw uncalculatedRefusal(fileName, formulas, folder->errorString());
    ui::OfficeJob job;
    job.document = QFileInfo(fileName).absoluteFilePath();
    job.calculatedFolder = folder->path();
    // Empty when LibreOffice saved the calculated copy, else why not. The promise goes with the
    // job when `context` goes first, which the reader below hears as a broken promise.
    auto failure = std::make_shared<std::promise<QString>>();
    auto answered = std::make_shared<std::future<QString>>(failure->get_future());
    ui::startOfficeJob(job, CalculationTimeLimit, context,
        [failure](bool succeeded, const QString& why) { failure->set_value(succeeded ? QString() : why); });
    // LibreOffice answers on this thread while the worker waits for it.
    const QString copy = folder->filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".xlsx"));
    return progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [folder, answered, fileName, sheetName, copy, formulas, asStored](const std::atomic_bool&) {
            QString why;
            try {
                why = answered->get();
            } catch (const std::future_error&) {
                why = QStringLiteral("LibreOffice 没有回答");
            }
            if (!why.isEmpty())
                throw uncalculatedRefusal(fileName, formulas, why);
            std::unique_ptr<office::Workbook> calculated = office::Workbook::open(copy);
            // LibreOffice writes every formula's result: a copy without them is no answer.
            if (!calculated->uncalculatedFormulas(sheetName).isEmpty())
                throw uncalculatedRefusal(fileName, calculated->uncalculatedFormulas(sheetName),
                    QStringLiteral("LibreOffice 保存的文件中仍没有计算结果"));
            office::UncalculatedFormulas unresolved;
            calculated = keepStoredResults(*asStored, std::move(calculated), sheetName, unresolved);
            if (!unresolved.isEmpty())
                throw uncalculatedRefusal(
                    fileName, unresolved, QStringLiteral("LibreOffice 没有其中用到的函数，算出的是“#NAME?”"));
            return calculated;
        });
}

} // namespace imports
