#pragma once

// The frame "Excel数据导入" of the column-letter import, one for every importing window: the sheet
// name and start-row boxes, the buttons 打开Excel文件, 读取全部数据, 关闭Excel文件 and, where the
// window offers it, 读取下一条; and the prompts every importing window words the same way (the
// warning before the open, the file dialog, a missing sheet, a failed read). The window keeps its
// letter boxes beside its entry boxes, wires the buttons to its own read handlers and asks the
// frame for the settings of each read. Geometry in twips, as the windows place it.
//
// The long steps run under a progress dialog with 取消 (ui::Progress), the window responding
// meanwhile: the open reads the file on a worker thread, and "all rows" stores on the window's
// thread in its one transaction, letting the window's events through between rows. While one runs
// the frame is busy: the window's import handlers do nothing then (a second click starts no second
// run), and the window does not close under it.

#include "platform/import/ColumnImport.h"

#include <QGroupBox>
#include <exception>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Progress;
}

namespace imports {

// The file dialog's filter of the windows that import orders and goods: workbooks, and separated
// text as a .csv or as the .txt a spreadsheet program saves "Unicode text" as.
inline const QString WorkbookAndTextFilter
    = QStringLiteral("电子表格Excel文件(*.XLS *.xls *.XLSX *.xlsx);;电子表格(*.csv *.CSV *.txt *.TXT)");

class ColumnImportFrame : public QGroupBox {
public:
    // `import` is the window's import and outlives the frame; `sheetName` starts the sheet box;
    // `withNextButton` adds 读取下一条.
    ColumnImportFrame(ColumnImport& import, const QString& sheetName, bool withNextButton, QWidget* parent);

    QLabel* Label50;
    QLineEdit* Text_sheet;
    QLabel* Label47;
    QLineEdit* Text_qsdu;
    QPushButton* But读取Excel;
    QPushButton* XPBut读取全部;
    QPushButton* But关闭Excel;
    QPushButton* XPBut_Next = nullptr;

    enum class OpenOutcome {
        Cancelled, // the warning or the progress dialog was answered with Cancel, or another run is
                   // on: nothing changed (the workbook held before is read again)
        NoFile, // the file dialog was left without a file: the reads now stop quietly
        Opened, // a workbook is held
        Failed, // the file is no readable workbook (or lacks the named sheet), or the workbook held
                // before could not be read again after a cancel: said so, nothing held
    };
    // 打开Excel文件: the warning, the file dialog with `filter`, then the open. With `checkSheet`
    // the sheet named in the sheet box must be in the workbook too. The workbook held so far is
    // let go before the new file is read, so that two large workbooks are never in memory at once;
    // where the operator cancels the read, the one held before is read again from its file, as it
    // was opened, unless the file has gone or changed since (one whose cells had been let go stays
    // let go, to be read again when next needed). A file that cannot be read leaves none held, as
    // before.
    OpenOutcome openWorkbook(const QString& filter, bool checkSheet);
    // 关闭Excel文件: releases the workbook (the file name stays).
    void closeWorkbook();

    // "All rows" under the progress dialog: `read` runs with an Advance that shows its rows and
    // answers false once the operator cancelled. Throws what `read` throws. The workbook's cells
    // go when the run ends (ColumnImport::letGo) and their memory back to the system; the next
    // read reads the file again, as it was opened, and refuses it where it has gone or changed.
    AllRowsResult readAllRows(const std::function<AllRowsResult(const ColumnImport::Advance&)>& read);
    // The workbook's cells are in memory now (not let go after "all rows", not closed).
    bool holdsCells() const { return m_import.holdsCells(); }
    // An open or an "all rows" is running: the window's import handlers wait for it to end.
    bool busy() const { return m_progress != nullptr; }
    // Cancels the run going on, as its 取消 does; nothing when none runs.
    void cancelRun();

    // Settings step, steps 1 and 2: refuses empty boxes (platform::Refusal, see
    // ColumnImport::checkSettings).
    void checkSettings(const QString& missingSheetText) const;
    // Settings step, steps 3 and 4: the boxes with one letter per field. Throws as
    // ColumnImport::settings does.
    ImportSettings settings(const QStringList& letters) const;
    // The start row moves on to `row` after a read.
    void setStartRow(qint64 row);

    // A read that failed: a refusal as itself, a missing sheet by its name, anything else as its
    // source and description, under "提示".
    void showReadError(const std::exception& error);

private:
    // A file as it was when its workbook was read: its size and its last change.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& fileName);
    // How a workbook let go is read again: from `fileName` as `stamp` saw it, for the sheet
    // `sheetName` it was opened for, under a progress dialog; nullptr when the operator cancelled.
    // Throws ImportError where the file has gone or changed since.
    ColumnImport::ReadAgain readAgainFunction(
        const QString& fileName, const FileStamp& stamp, const QString& sheetName);
    std::unique_ptr<office::Workbook> readAgain(
        const QString& fileName, const FileStamp& stamp, const QString& sheetName);
    // Reads the workbook held before a cancelled open again, from `fileName` as `stamp` saw it, for
    // the sheet `sheetName` it was opened for; says so and holds none where that cannot be done.
    bool readHeldAgain(const QString& fileName, const FileStamp& stamp, const QString& sheetName);

    ColumnImport& m_import;
    ui::Progress* m_progress = nullptr;
    // The file of the workbook held as the open read it, and the sheet that open was for.
    FileStamp m_heldStamp;
    QString m_heldSheet;
};

// A letter box upper-cases its text when it loses the focus, so a typed m reads column M.
void upperCaseOnLeaving(QLineEdit* letterBox);

} // namespace imports
