#include "platform/import/CalculatedWorkbook.h"

#include "platform/import/StoredResults.h"
#include "platform/office/SandboxedCalculation.h"
#include "platform/ui/Progress.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace imports {

namespace {

    QString namedCells(const office::UncalculatedFormulas& formulas);

    // The refusal of a workbook the program did not calculate, for a reason that is no fault of a
    // function LibreOffice lacks: `why` says what went wrong.
    office::WorkbookError notCalculatedRefusal(
        const QString& fileName, const office::UncalculatedFormulas& formulas, const QString& why)
    {
        return office::WorkbookError(
            QStringLiteral("%1：单元格%2是公式，文件中没有计算结果，程序没有计算这个文件（%3）")
                .arg(fileName, namedCells(formulas), why));
    }

    // A sheet of LibreOffice's copy under the name the file gave it.
    class SheetNamedAsInTheFile final : public office::Sheet {
    public:
        SheetNamedAsInTheFile(const office::Sheet& calculated, QString name)
            : m_calculated(calculated)
            , m_name(std::move(name))
        {
        }

        QString name() const override { return m_name; }
        office::CellRange usedRange() const override { return m_calculated.usedRange(); }
        QString cellText(int row, int column) const override { return m_calculated.cellText(row, column); }
        office::CellKind cellKind(int row, int column) const override { return m_calculated.cellKind(row, column); }

    private:
        const office::Sheet& m_calculated;
        QString m_name;
    };

    // LibreOffice's copy with its sheets named as the file names them, one for one in their order.
    class WorkbookNamedAsTheFile final : public office::Workbook {
    public:
        WorkbookNamedAsTheFile(std::unique_ptr<office::Workbook> calculated, const QStringList& names)
            : m_calculated(std::move(calculated))
            , m_names(names)
        {
            const QStringList calculatedNames = m_calculated->sheetNames();
            for (qsizetype i = 0; i < names.size(); ++i)
                m_sheets.push_back(
                    std::make_unique<SheetNamedAsInTheFile>(*m_calculated->sheet(calculatedNames.at(i)), names.at(i)));
        }

        QStringList sheetNames() const override { return m_names; }
        const office::Sheet* sheet(const QString& name) const override
        {
            const qsizetype index = m_names.indexOf(name, Qt::CaseInsensitive);
            return index < 0 ? nullptr : m_sheets.at(size_t(index)).get();
        }
        const office::UncalculatedFormulas& uncalculatedFormulas(const QString& sheetName) const override
        {
            const qsizetype index = m_names.indexOf(sheetName, Qt::CaseInsensitive);
            return m_calculated->uncalculatedFormulas(index < 0 ? sheetName : m_calculated->sheetNames().at(index));
        }

    private:
        std::unique_ptr<office::Workbook> m_calculated;
        QStringList m_names;
        std::vector<std::unique_ptr<SheetNamedAsInTheFile>> m_sheets;
    };

    // LibreOffice names a new workbook's first sheet in its own language, and takes a sheet of the
    // file named the same but for case for another ("sheet1" beside its own "Sheet1" comes back
    // "sheet1 -1"). Its copy keeps the file's sheets in their order: they are read by the names
    // the file gave them.
    std::unique_ptr<office::Workbook> namedAsTheFile(
        std::unique_ptr<office::Workbook> calculated, const office::Workbook& asStored)
    {
        const QStringList names = asStored.sheetNames();
        const QStringList calculatedNames = calculated->sheetNames();
        if (calculatedNames == names || calculatedNames.size() != names.size())
            return calculated;
        for (const QString& name : calculatedNames) {
            if (!calculated->sheet(name))
                return calculated;
        }
        return std::make_unique<WorkbookNamedAsTheFile>(std::move(calculated), names);
    }

    QString namedCells(const office::UncalculatedFormulas& formulas)
    {
        QString cells = formulas.cells.join(QStringLiteral("、"));
        if (formulas.count > formulas.cells.size())
            cells += QStringLiteral("等%1个单元格").arg(formulas.count);
        return cells;
    }

    // The cells of the sheet being read that the sandbox named, counted in full where it named a few.
    office::UncalculatedFormulas namedBySandbox(
        const office::CalculationOutcome& outcome, const QString& sheetName, qsizetype sheetIndex)
    {
        office::UncalculatedFormulas named;
        for (const office::CalculationOutcome::LinkedCell& cell : outcome.linkedCells) {
            if (cell.sheet == sheetIndex)
                named.add(sheetName, cell.row, cell.column, false);
        }
        for (const office::CalculationOutcome::LinkedCount& counted : outcome.linkedCounts) {
            if (counted.sheet == sheetIndex)
                named.count = std::max(named.count, counted.count);
        }
        return named;
    }

    // The refusal of a workbook the sandbox did not calculate, by its reason. None sends the shop to
    // calculate the file elsewhere: where the seal or the program refused it (formulas that reach
    // out, functions that fetch or run something, a result that is not what it should be, a file
    // LibreOffice cannot open), a spreadsheet program would do unsealed what was refused. The words
    // say what the file does and that the program did not calculate it.
    office::WorkbookError calculationRefusal(const QString& fileName, const office::UncalculatedFormulas& formulas,
        const office::CalculationOutcome& outcome, const QString& sheetName, qsizetype sheetIndex)
    {
        using Reason = office::CalculationOutcome::Reason;
        switch (outcome.reason) {
        case Reason::Links: {
            const office::UncalculatedFormulas reaching = namedBySandbox(outcome, sheetName, sheetIndex);
            if (reaching.isEmpty())
                return office::WorkbookError(
                    QStringLiteral("%1：文件中的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件")
                        .arg(fileName));
            return office::WorkbookError(
                QStringLiteral("%1：单元格%2的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件")
                    .arg(fileName, namedCells(reaching)));
        }
        case Reason::ReachingFunctions: {
            const office::UncalculatedFormulas running = namedBySandbox(outcome, sheetName, sheetIndex);
            const QString what = QStringLiteral("用到了从网络读取数据或运行其他程序的函数"
                                                "（IMAGE、STOCKHISTORY、RTD、CALL、REGISTER.ID），"
                                                "为安全起见不计算这个文件");
            if (running.isEmpty())
                return office::WorkbookError(QStringLiteral("%1：文件中的公式%2").arg(fileName, what));
            return office::WorkbookError(
                QStringLiteral("%1：单元格%2的公式%3").arg(fileName, namedCells(running), what));
        }
        case Reason::TimeLimit:
        case Reason::Memory:
            return office::WorkbookError(
                QStringLiteral("%1：单元格%2是公式，文件中没有计算结果；文件过大或过于复杂，无法计算（%3）")
                    .arg(fileName, namedCells(formulas), outcome.why));
        case Reason::NoSandbox:
            return office::WorkbookError(QStringLiteral("%1：单元格%2是公式，文件中没有计算结果。%3")
                                             .arg(fileName, namedCells(formulas), outcome.why));
        case Reason::Other:
        case Reason::CannotOpen:
        case Reason::NotCalculated:
        case Reason::SaidTooMuch:
        case Reason::UnsafeResult:
            break;
        }
        return notCalculatedRefusal(fileName, formulas, outcome.why);
    }

} // namespace

office::WorkbookError uncalculatedRefusal(
    const QString& fileName, const office::UncalculatedFormulas& formulas, const QString& why)
{
    return office::WorkbookError(
        QStringLiteral("%1：单元格%2是公式，文件中没有计算结果，无法用 LibreOffice 计算（%3）。"
                       "请在电子表格程序中打开并保存这个文件后再读取")
            .arg(fileName, namedCells(formulas), why));
}

std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(
    ui::Progress& progress, const QString& fileName, const QString& sheetName)
{
    return openCalculatedWorkbook(progress, fileName, sheetName, nullptr);
}

std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(ui::Progress& progress, const QString& fileName,
    const QString& sheetName, std::unique_ptr<office::StartedCalculation> startedAhead)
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
    // copy's folder and the sandbox go with the worker's work.
    const std::shared_ptr<office::StartedCalculation> sandbox = std::move(startedAhead);
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        throw notCalculatedRefusal(fileName, formulas, QStringLiteral("无法建立临时文件夹"));
    const QString copy = folder->filePath(office::CalculatedWorkbookFile);
    const qsizetype sheetIndex = asStored->sheetNames().indexOf(asStored->sheet(sheetName)->name());
    return progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [sandbox, folder, fileName, sheetName, sheetIndex, copy, formulas, asStored](
            const std::atomic_bool& cancelled) -> std::unique_ptr<office::Workbook> {
            const QString workbook = QFileInfo(fileName).absoluteFilePath();
            const office::CalculationOutcome outcome = sandbox
                ? sandbox->calculate(workbook, folder->path(), cancelled)
                : office::calculateInSandbox(workbook, folder->path(), cancelled);
            if (outcome.end == office::CalculationOutcome::End::Cancelled)
                return nullptr; // dropped unseen: runOnWorker has returned nothing already
            if (outcome.end == office::CalculationOutcome::End::Failed)
                throw calculationRefusal(fileName, formulas, outcome, asStored->sheet(sheetName)->name(), sheetIndex);
            std::unique_ptr<office::Workbook> calculated = namedAsTheFile(office::Workbook::open(copy), *asStored);
            // LibreOffice writes every formula's result: a copy without them is no answer.
            if (!calculated->uncalculatedFormulas(sheetName).isEmpty())
                throw notCalculatedRefusal(fileName, calculated->uncalculatedFormulas(sheetName),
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
