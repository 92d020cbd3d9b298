#pragma once

// The shipping-item list "物品数据明细": lists the items of 物品, shows a clicked item in four
// boxes, stores, changes and deletes items, and imports items from a workbook by column letters
// (the frame "Excel数据导入"). The rules live in ItemRepository and ItemImport; this window reads
// the boxes, calls them and shows the outcome.

#include "orders/ItemRepository.h"
#include "platform/db/Session.h"
#include "platform/import/ColumnImportFrame.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace platform {
class Refusal;
}

namespace ui {
class RecordListView;
}

namespace orders {

class ItemImportSession;
struct RecordButtons;
enum class OverwriteAnswer;

// No Q_OBJECT: moc stops reading an identifier at its first non-ASCII character, so it would emit
// meta-object code for a class "Frm_" that does not exist. The window needs no signals, slots or
// properties of its own: its handlers are plain members connected by pointer, and the list
// click is a functor. Without a meta-object of its own it cannot be the target of
// qobject_cast (a compile error, never a silent miss); the window registry finds it by type.
class Frm_材料 : public QWidget {
public:
    explicit Frm_材料(const platform::Session& session, QWidget* parent = nullptr);
    ~Frm_材料() override;

    // The four entry boxes (物品编号, 物品名称, 物品数量, 备注) by index.
    QString fieldText(int index) const;
    void setFieldText(int index, const QString& text);

    QFrame* XPFrame2;
    QFrame* Frame4;
    QLabel* LabKh11;
    ui::RecordListView* ListView1;
    QTextBrowser* RichTextBox1;

    std::array<QWidget*, 4> Text_kh {}; // 0-2 single-line, 3 multi-line
    std::array<QLabel*, 4> Label2 {};
    std::array<QLineEdit*, 4> Text_col {};
    QLabel* Label49;
    QLabel* Label48;
    QCheckBox* XPCheckBox1;

    // The import frame "Excel数据导入" with its sheet and start-row boxes and read buttons.
    imports::ColumnImportFrame* XPFrame10;

    QPushButton* XPBut_XinZhen;
    QPushButton* But读取下一条;
    QPushButton* XPBut_BaoC;
    QPushButton* XPBut_XiuGai;
    QPushButton* Comd_Del;
    QPushButton* XPButton2;
    QPushButton* Command4;

    // Handlers, named after their control and event.
    void ListView1_Click();
    void ListView1_ColumnClick(int column);
    // 新增; also the new-item step of 保存 and of the import.
    void ClearItemFields();
    void XPBut_BaoC_Click();
    void XPBut_XiuGai_Click();
    void Comd_Del_Click();
    void XPButton2_Click();
    void Command4_Click();

    void But读取Excel_Click();
    void But关闭Excel_Click();
    void But读取下一条_Click();
    void XPBut读取全部_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void LoadItemList();
    void showColumns();
    RecordButtons recordButtons() const;
    // A refusal of 保存 or 修改; an empty number box gets the focus.
    void showItemRefusal(const platform::Refusal& refusal);
    ShippingItem boxItem() const;
    void showItemInList(const ShippingItem& boxes);
    void showRowInBoxes(const QStringList& row);
    // The question when "读取全部数据" meets a number that is stored already.
    OverwriteAnswer askOverwrite(const QString& number);
    QStringList letterTexts() const;
    // The item of a list row as the list shows it.
    ShippingItem shownItem(int row) const;
    // A list row into the boxes; it becomes the item a 修改 changes.
    void showItemRow(int row);
    // After a change or deletion refused because another program changed or deleted the item: the
    // list loaded again, the item shown as it now is (the boxes emptied when it is gone), the refusal.
    void showRefusedItemAsItIsNow(const db::RecordChanged& refusal);

    std::unique_ptr<ItemImportSession> m_import;
    // The item the boxes show as the list showed it, which a 修改 changes or refuses.
    std::optional<db::LoadedRow> m_loaded;
    bool m_sortingOn = false;
    int m_sortKey = 2;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

} // namespace orders
