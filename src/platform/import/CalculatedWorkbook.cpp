#include "platform/import/CalculatedWorkbook.h"

#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/import/CalculatedResults.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/office/CalculationCopy.h"
#include "platform/office/TableNamedCopy.h"
#include "platform/office/WorkbookFile.h"
#include "platform/ui/Progress.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace imports {

namespace {

    QString namedCells(const office::UncalculatedFormulas& formulas);

    // The refusal of a workbook the program did not calculate, for a reason that is no fault of a
    // function LibreOffice lacks: `why` says what went wrong.
    office::WorkbookError notCalculatedRefusal(
        const QString& fileName, const office::UncalculatedFormulas& formulas, const QString& why)
    {
        return office::WorkbookError(QStringLiteral("%1：单元格%2是公式，%3，程序没有计算这个文件（%4）")
                                         .arg(fileName, namedCells(formulas), formulas.storedResults(), why));
    }

    // For each sheet of the file, the place of the sheet of LibreOffice's copy that calculated it,
    // -1 for one the copy lacks. LibreOffice keeps the file's sheets in their order but renames
    // some (a new workbook's first sheet is named in its own language, and a sheet named as another
    // but for case gets a suffix: "sheet1" beside its own "Sheet1" comes back "sheet1 -1") and
    // drops others (a name in apostrophes, as openpyxl writes it). So the sheets go by their places
    // where the copy has as many; where it has fewer, a sheet of the file is taken as dropped when
    // the copy's next sheet bears the name of a later sheet of the file, and as renamed otherwise.
    // Nothing when the copy's sheets do not all find a sheet of the file: it is not the file's copy.
    std::optional<std::vector<int>> calculatedPlaces(const QStringList& names, const QStringList& calculatedNames)
    {
        std::vector<int> places(size_t(names.size()), -1);
        qsizetype next = 0;
        for (qsizetype i = 0; i < names.size() && next < calculatedNames.size(); ++i) {
            const QString& calculatedName = calculatedNames.at(next);
            const bool asMany = names.size() - i == calculatedNames.size() - next;
            if (!asMany && calculatedName != names.at(i) && names.indexOf(calculatedName, i + 1) > i)
                continue;
            places[size_t(i)] = int(next++);
        }
        if (next != calculatedNames.size())
            return std::nullopt;
        return places;
    }

    // The workbook LibreOffice is handed: the program's own reading of the file, written into
    // `folder` under the file's name as an .xlsx, where the reader keeps the formulas
    // (office::writeCalculationCopy); else a copy of the file the reader read, under its own name,
    // which LibreOffice reads as it reads the file. An .xlsx encrypted with the default password
    // LibreOffice would have to be told the password of: it is handed the package the reader
    // decrypted, under the file's name as an .xlsx.
    QString handedWorkbook(const office::Workbook& asStored, const office::WorkbookFile& file,
        const office::UncalculatedFormulas& formulas, const QString& folder)
    {
        const QString& fileName = file.path();
        const QString asXlsx = QFileInfo(fileName).completeBaseName() + QStringLiteral(".xlsx");
        const QString refusal = QStringLiteral("无法写出交给 LibreOffice 计算的副本");
        // The calculation's own folder in the run's folder: its sub-folders made, and the copies
        // written, as every file of the program's folders is, never through a link.
        std::optional<platform::FolderFiles> run;
        const auto subFolder = [&](const QString& name) {
            try {
                if (!run)
                    run.emplace(folder, platform::Place::ShopFolder);
                return run->subFolder(name);
            } catch (const platform::PlantedAtName&) {
                throw notCalculatedRefusal(fileName, formulas, refusal);
            } catch (const platform::FolderFileFailure&) {
                throw notCalculatedRefusal(fileName, formulas, refusal);
            }
        };
        const QString copy = subFolder(QStringLiteral("reading")).filePath(asXlsx);
        try {
            if (office::writeCalculationCopy(asStored, copy))
                return copy;
        } catch (const office::WorkbookError&) {
            throw notCalculatedRefusal(fileName, formulas, refusal);
        }
        // Through the descriptor the reader read: the same save, whatever stands at the name now.
        const platform::FolderFiles asRead = subFolder(QStringLiteral("file"));
        const QByteArray package = office::decryptedPackage(file);
        if (!package.isEmpty()) {
            try {
                // The run's folder goes with the run: nothing in it waits for the disk.
                asRead.write(asXlsx, package, platform::FolderFiles::Durability::Scratch);
            } catch (const platform::Refusal&) {
                throw notCalculatedRefusal(fileName, formulas, refusal);
            } catch (const platform::FolderFileFailure&) {
                throw notCalculatedRefusal(fileName, formulas, refusal);
            }
            return asRead.filePath(asXlsx);
        }
        const QString copied = asRead.filePath(QFileInfo(fileName).fileName());
        if (!file.copyTo(copied))
            throw notCalculatedRefusal(fileName, formulas, refusal);
        return copied;
    }

    QString namedCells(const office::UncalculatedFormulas& formulas)
    {
        QString cells = formulas.cells.join(QStringLiteral("、"));
        if (formulas.count > formulas.cells.size())
            cells += QStringLiteral("等%1个单元格").arg(formulas.count);
        return cells;
    }

    // The cells of the sheet being read that the sandbox named (formulas that reach outside the
    // workbook, or functions that fetch or run something), counted in full where it named a few.
    // Placeholders are those the file holds no result for: an empty cell the reader took for a
    // placeholder, but for an empty text the file stores, which a spreadsheet shows as it does any
    // link's result. A formula the reader did not count holds its result, an empty text too.
    office::UncalculatedFormulas reachingCells(const office::CalculationOutcome& outcome,
        const office::Workbook& asStored, const QString& sheetName, qsizetype sheetIndex)
    {
        const office::Sheet& sheet = *asStored.sheet(sheetName);
        const office::UncalculatedFormulas& stored = asStored.uncalculatedFormulas(sheetName);
        office::UncalculatedFormulas reaching;
        for (const office::CalculationOutcome::LinkedCell& cell : outcome.linkedCells) {
            if (cell.sheet == sheetIndex)
                reaching.add(sheet.name(), cell.row, cell.column,
                    sheet.cellKind(cell.row, cell.column) == office::CellKind::Empty
                        && stored.isPlaceholder(cell.row, cell.column)
                        && !stored.holdsEmptyText(cell.row, cell.column));
        }
        for (const office::CalculationOutcome::LinkedCount& counted : outcome.linkedCounts) {
            if (counted.sheet == sheetIndex)
                reaching.count = std::max(reaching.count, counted.count);
        }
        return reaching;
    }

    // Whether a workbook refused for formulas that reach other workbooks is read as the file holds
    // it all the same: a spreadsheet shows the results a link's formulas stored without updating
    // them, so where every formula of the sheet that wants calculating reaches out and stores a
    // result, nothing is left to calculate.
    bool linksKeepTheirResults(const office::Workbook& asStored, const office::UncalculatedFormulas& formulas,
        const office::CalculationOutcome& outcome, const QString& sheetName, qsizetype sheetIndex)
    {
        if (outcome.reason != office::CalculationOutcome::Reason::Links)
            return false;
        const office::UncalculatedFormulas reaching = reachingCells(outcome, asStored, sheetName, sheetIndex);
        return reaching.placeholders.empty()
            && std::includes(
                reaching.places.begin(), reaching.places.end(), formulas.places.begin(), formulas.places.end());
    }

    // The refusal of a workbook the sandbox did not calculate, by its reason. None sends the shop to
    // calculate the file elsewhere: where the seal or the program refused it (formulas that reach
    // out, functions that fetch or run something, a result that is not what it should be, a file
    // LibreOffice cannot open), a spreadsheet program would do unsealed what was refused. The words
    // say what the file does and that the program did not calculate it. Of the formulas that reach
    // out, those without a stored result are named where there are any.
    office::WorkbookError calculationRefusal(const QString& fileName, const office::Workbook& asStored,
        const office::UncalculatedFormulas& formulas, const office::CalculationOutcome& outcome,
        const QString& sheetName, qsizetype sheetIndex)
    {
        using Reason = office::CalculationOutcome::Reason;
        switch (outcome.reason) {
        case Reason::Links: {
            office::UncalculatedFormulas reaching = reachingCells(outcome, asStored, sheetName, sheetIndex);
            if (reaching.isEmpty())
                return office::WorkbookError(
                    QStringLiteral("%1：文件中的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件")
                        .arg(fileName));
            if (!reaching.placeholders.empty()) {
                office::UncalculatedFormulas withoutResult;
                for (const office::UncalculatedFormulas::Place& place : reaching.placeholders)
                    withoutResult.add(asStored.sheet(sheetName)->name(), place.row, place.column, true);
                reaching = withoutResult;
            }
            return office::WorkbookError(
                QStringLiteral("%1：单元格%2的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件")
                    .arg(fileName, namedCells(reaching)));
        }
        case Reason::ReachingFunctions: {
            const office::UncalculatedFormulas running = reachingCells(outcome, asStored, sheetName, sheetIndex);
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
                QStringLiteral("%1：单元格%2是公式，%3；文件过大或过于复杂，无法计算（%4）")
                    .arg(fileName, namedCells(formulas), formulas.storedResults(), outcome.why));
        case Reason::NoSandbox:
            return office::WorkbookError(
                QStringLiteral("%1：单元格%2是公式，%3。%4")
                    .arg(fileName, namedCells(formulas), formulas.storedResults(), outcome.why));
        case Reason::Other:
        case Reason::CannotOpen:
        case Reason::NotCalculated:
        case Reason::SaidTooMuch:
        case Reason::UnsafeResult:
            break;
        }
        return notCalculatedRefusal(fileName, formulas, outcome.why);
    }

    // The file's own reading with the results of LibreOffice's copy: refused where the copy does not
    // hold the sheet being read, or holds it other than the file does (a place of the file's formulas
    // outside it), or without results, or with "#NAME?" where the file holds only a placeholder.
    std::unique_ptr<office::Workbook> withResultsOf(const QString& fileName,
        const std::shared_ptr<const office::Workbook>& asStored, const office::Workbook& calculated,
        const QString& sheetName, qsizetype sheetIndex)
    {
        const QStringList names = asStored->sheetNames();
        // Chart, dialog and macro sheets hold no cells, but the copy holds them too: it is matched
        // with every sheet the file lists, and each sheet read takes its place among them.
        const QStringList listed = asStored->listedSheetNames();
        const QStringList calculatedNames = calculated.listedSheetNames();
        const std::optional<std::vector<int>> places = calculatedPlaces(listed, calculatedNames);
        std::vector<const office::Sheet*> sheets;
        qsizetype at = 0;
        for (const QString& name : names) {
            if (!places)
                break;
            while (at < listed.size() && listed.at(at) != name)
                ++at;
            const int place = at < listed.size() ? (*places)[size_t(at++)] : -1;
            sheets.push_back(place < 0 ? nullptr : calculated.sheet(calculatedNames.at(place)));
        }
        const office::Sheet* sheet = size_t(sheetIndex) < sheets.size() ? sheets[size_t(sheetIndex)] : nullptr;
        const QString shownName = names.at(sheetIndex);
        // Nothing the copy names reaches the shop: its sheets are named as the file names them, and a
        // sheet the file lacks is the copy's fault, said as such.
        if (!places)
            throw office::WorkbookError(
                QStringLiteral("%1：LibreOffice 计算后保存的文件中有原文件没有的工作表，不是原文件的计算结果，"
                               "无法读取计算结果")
                    .arg(fileName));
        if (!sheet)
            throw office::WorkbookError(
                QStringLiteral("%1：LibreOffice 计算后保存的文件中没有与原文件对应的工作表“%2”，无法读取计算结果")
                    .arg(fileName, shownName));
        // LibreOffice writes every formula's result: a copy without them is no answer.
        const office::UncalculatedFormulas& left = calculated.uncalculatedFormulas(sheet->name());
        if (!left.isEmpty()) {
            office::UncalculatedFormulas named;
            const QString fileSheet = asStored->sheet(sheetName)->name();
            for (const office::UncalculatedFormulas::Place& place : left.places)
                named.add(fileSheet, place.row, place.column, left.isPlaceholder(place.row, place.column));
            named.count = left.count;
            throw notCalculatedRefusal(fileName, named, QStringLiteral("LibreOffice 保存的文件中仍没有计算结果"));
        }
        const office::UncalculatedFormulas& formulas = asStored->uncalculatedFormulas(sheetName);
        const office::CellRange range = sheet->usedRange();
        for (const office::UncalculatedFormulas::Place& place : formulas.places) {
            if (range.isEmpty() || place.row < range.firstRow || place.row > range.lastRow
                || place.column < range.firstColumn || place.column > range.lastColumn)
                throw office::WorkbookError(
                    QStringLiteral("%1：LibreOffice 计算后保存的工作表“%2”与原文件的单元格位置不一致"
                                   "（没有单元格%3），无法读取计算结果")
                        .arg(fileName, shownName, office::columnLetters(place.column) + QString::number(place.row)));
        }
        std::unique_ptr<office::Workbook> read = withCalculatedResults(asStored, sheets);
        if (const office::UncalculatedFormulas& unresolved = read->uncalculatedFormulas(sheetName);
            !unresolved.isEmpty())
            throw uncalculatedRefusal(
                fileName, unresolved, QStringLiteral("LibreOffice 没有其中用到的函数，算出的是“#NAME?”"));
        return read;
    }

} // namespace

office::WorkbookError uncalculatedRefusal(
    const QString& fileName, const office::UncalculatedFormulas& formulas, const QString& why)
{
    return office::WorkbookError(QStringLiteral("%1：单元格%2是公式，%3，无法用 LibreOffice 计算（%4）。"
                                                "请在电子表格程序中打开并保存这个文件后再读取")
                                     .arg(fileName, namedCells(formulas), formulas.storedResults(), why));
}

std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(
    ui::Progress& progress, const QString& fileName, const QString& sheetName)
{
    return openCalculatedWorkbook(progress, fileName, sheetName, nullptr);
}

std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(ui::Progress& progress, const QString& fileName,
    const QString& sheetName, std::unique_ptr<office::StartedCalculation> startedAhead)
{
    return openCalculatedWorkbook(
        progress, std::make_shared<const office::WorkbookFile>(fileName), sheetName, std::move(startedAhead));
}

std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(ui::Progress& progress,
    const std::shared_ptr<const office::WorkbookFile>& file, const QString& sheetName,
    std::unique_ptr<office::StartedCalculation> startedAhead)
{
    const QString& fileName = file->path();
    std::optional<std::unique_ptr<office::Workbook>> read = progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [file](const std::atomic_bool&) { return office::openWorkbook(*file); });
    if (!read)
        return std::nullopt;
    const office::UncalculatedFormulas formulas = (*read)->uncalculatedFormulas(sheetName);
    if (formulas.isEmpty())
        return read;
    const std::shared_ptr<const office::Workbook> asStored = std::move(*read);

    // LibreOffice runs sealed off on the worker, which kills it when the operator cancels; the
    // copy's folder and the sandbox go with the worker's work.
    const std::shared_ptr<office::StartedCalculation> sandbox = std::move(startedAhead);
    // The copy holds the shop's rows: in the run's folder, the account's alone, which the next start
    // removes should this run be killed.
    QString runFolder;
    try {
        runFolder = platform::runFolder();
    } catch (const platform::Refusal& refusal) {
        throw notCalculatedRefusal(fileName, formulas, refusal.text());
    } catch (const platform::FolderFileFailure& failure) {
        throw notCalculatedRefusal(fileName, formulas, failure.text());
    }
    auto folder = std::make_shared<QTemporaryDir>(runFolder + QStringLiteral("/calculated-XXXXXX"));
    if (!folder->isValid())
        throw notCalculatedRefusal(fileName, formulas, QStringLiteral("无法建立临时文件夹"));
    const QString copy = folder->filePath(office::CalculatedWorkbookFile);
    const qsizetype sheetIndex = office::sheetPosition(asStored->sheetNames(), sheetName);
    return progress.runOnWorker<std::unique_ptr<office::Workbook>>(
        [sandbox, folder, file, fileName, sheetName, sheetIndex, copy, formulas, asStored](
            const std::atomic_bool& cancelled) -> std::unique_ptr<office::Workbook> {
            const QString workbook
                = office::tableNamedCopy(handedWorkbook(*asStored, *file, formulas, folder->path()), folder->path());
            // LibreOffice calculates the copy as the shop's own file: CELL("filename") names it.
            const office::CalculationOutcome outcome = sandbox
                ? sandbox->calculate(workbook, folder->path(), cancelled, office::SandboxedCalculationLimit, fileName)
                : office::calculateInSandbox(
                    workbook, folder->path(), cancelled, office::SandboxedCalculationLimit, fileName);
            if (outcome.end == office::CalculationOutcome::End::Cancelled)
                return nullptr; // dropped unseen: runOnWorker has returned nothing already
            if (outcome.end == office::CalculationOutcome::End::Failed) {
                if (linksKeepTheirResults(*asStored, formulas, outcome, sheetName, sheetIndex))
                    return withStoredResults(asStored, sheetName);
                throw calculationRefusal(fileName, *asStored, formulas, outcome, sheetName, sheetIndex);
            }
            // The copy's own path and what it names stay in the log: the shop is told of its file.
            std::unique_ptr<office::Workbook> calculated;
            try {
                calculated = office::Workbook::open(copy);
            } catch (const office::WorkbookError& e) {
                qWarning("the calculated copy was not read: %s", qUtf8Printable(e.message()));
                throw office::WorkbookError(
                    QStringLiteral("%1：LibreOffice 计算后保存的文件无法读取（过大或已损坏），无法读取计算结果")
                        .arg(fileName));
            }
            return withResultsOf(fileName, asStored, *calculated, sheetName, sheetIndex);
        });
}

} // namespace imports
