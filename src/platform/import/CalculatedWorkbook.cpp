#include "platform/import/CalculatedWorkbook.h"

#include "platform/import/StoredResults.h"
#include "platform/office/SandboxedCalculation.h"
#include "platform/ui/Progress.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace imports {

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
    ui::Progress& progress, const QString& fileName, const QString& sheetName)
{
    std::optional<std::unique_ptr<office::Workbook>> read = progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [fileName](const std::atomic_bool&) { return office::Workbook::open(fileName); });
    if (!read)
        return std::nullopt;
    const office::UncalculatedFormulas formulas = (*read)->uncalculatedFormulas(sheetName);
    if (formulas.isEmpty())
        return read;
    const std::shared_ptr<const office::Workbook> asStored = std::move(*read);

    // LibreOffice runs sealed off on the worker, which kills it when the operator cancels; the
    // copy's folder goes with the worker's work.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        throw uncalculatedRefusal(fileName, formulas, folder->errorString());
    const QString copy = folder->filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".xlsx"));
    return progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [folder, fileName, sheetName, copy, formulas, asStored](
            const std::atomic_bool& cancelled) -> std::unique_ptr<office::Workbook> {
            const office::CalculationOutcome outcome
                = office::calculateInSandbox(QFileInfo(fileName).absoluteFilePath(), folder->path(), cancelled);
            if (outcome.end == office::CalculationOutcome::End::Cancelled)
                return nullptr; // dropped unseen: runOnWorker has returned nothing already
            if (outcome.end == office::CalculationOutcome::End::Failed)
                throw uncalculatedRefusal(fileName, formulas, outcome.why);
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
