#pragma once

// The frame "Excel数据导入" of the column-letter import, one for every importing window: the sheet
// name and start-row boxes, the buttons 打开Excel文件, 读取全部数据, 关闭Excel文件 and, where the
// window offers it, 读取下一条; and the prompts every importing window words the same way (the
// warning before the open, the file dialog, a missing sheet, a failed read). The window keeps its
// letter boxes beside its entry boxes, wires the buttons to its own read handlers and asks the
// frame for the settings of each read. Geometry in twips, as the windows place it.

#include "platform/import/ColumnImport.h"

#include <QGroupBox>
#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;

namespace imports {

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
        Cancelled, // the warning was answered with Cancel: nothing changed
        NoFile, // the file dialog was left without a file: the reads now stop quietly
        Opened, // a workbook is held
        Failed, // the file is no readable workbook (or lacks the named sheet): said so, nothing held
    };
    // 打开Excel文件: the warning, the file dialog with `filter`, then the open. With `checkSheet`
    // the sheet named in the sheet box must be in the workbook too.
    OpenOutcome openWorkbook(const QString& filter, bool checkSheet);
    // 关闭Excel文件: releases the workbook (the file name stays).
    void closeWorkbook();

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
    ColumnImport& m_import;
};

// A letter box upper-cases its text when it loses the focus, so a typed m reads column M.
void upperCaseOnLeaving(QLineEdit* letterBox);

} // namespace imports
