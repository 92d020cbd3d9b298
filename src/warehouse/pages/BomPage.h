#pragma once

// The warehouse window's page "项目配料表": the configured items, the material lines of the chosen
// item on a flex grid with its cell editor, saving and printing the lines. The rules are Bom; this
// page wires its controls to them.

#include "warehouse/WarehouseContext.h"
#include "warehouse/masterdata/Bom.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace report {
class FlexGrid;
}

namespace warehouse {

class BomPage : public QWidget {
public:
    explicit BomPage(const WarehouseContext& context, QWidget* parent = nullptr);

    // The load step: the configured items, none chosen until the user picks one.
    void bomItemsLoaded(const QStringList& names);

private:
    void LoadBomLines();
    void AddBomItem();
    void DeleteBomItem();
    void AddBomLine();
    void DeleteBomLine();
    void SaveBom();
    void PrintBom();
    void MSFlexGrid配料_Click(int row, int col);
    void buildBomPage(QWidget* page);
    void setUpBomGrid();
    void addBomGridLine(const QStringList& texts);
    void FillInText2_Enter();
    void closeCellEditor(bool keepText);
    std::vector<QStringList> bomGridLines() const;
    // The chosen item's stored lines as the grid loaded or last saved them: what 保存配料 and 删除配料
    // change, only while they are still so.
    warehouse::LoadedBomLines m_loadedLines;

    QLineEdit* Text_产品名称;
    QComboBox* Combo1;
    QPushButton* XPBut新增配置产品;
    QPushButton* XPBut删除配置产品;
    QPushButton* XPBut添加配件;
    QPushButton* XPBut删除配料;
    QPushButton* XPBut保存配料;
    QPushButton* XPBut导出配料;
    QLineEdit* FillInText2;
    report::FlexGrid* MSFlexGrid配料;

    WarehouseContext m_context;
    // While the cell editor shows its message, losing the focus to the message keeps it open.
    bool m_editorAsking = false;
};

} // namespace warehouse
