#pragma once

// The window of the one-step documents: 新增调拔单, 新增借出单, 新增借入单, 新增入库单 and 新增退货单.
// One paper-like form without a title bar, built from the kind's design: heading, number and date,
// four line rows, the footer boxes, and 保存, 打印 and 返回. The boxes show names; the keys the
// pickers chose live in the window's fields, and a hand edit of a box that also takes typing clears
// its key. 保存 hands the boxes and keys to OneStepDocuments and shows its refusal, with the focus on
// the box to mend; a saved document is locked and can only be printed.
//
// Pickers are data (OneStepPicker over DocPicker) and run through selection::pick.

#include "warehouse/documents/OneStepDocument.h"
#include "warehouse/windows/DocumentWindow.h"

#include <array>
#include <optional>

namespace warehouse {

// A picker with the goods guard of a warehouse box: the row whose goods must be chosen first, and
// whether an empty row stops it silently or with "请您先选择第 N 行的货物编号!".
struct OneStepPicker {
    DocPicker picker;
    int goodsRow = -1;
    bool silentGuard = false;
};

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class OneStepWindow : public DocumentFrame {
public:
    static constexpr int Rows = 4;

    // The window of `type`, one of documentTypes() with a OneStepSave and a WindowDesign.
    OneStepWindow(const DocumentTypeDefinition& type, const WarehouseContext& context, QWidget* parent = nullptr);

    const DocumentTypeDefinition& type() const { return *m_type; }

    QLineEdit* 经办人 = nullptr;
    QLineEdit* Text1 = nullptr; // not on the transfer
    QLineEdit* 存放仓库 = nullptr; // goods-in and return: the document's warehouse
    QLineEdit* 供应商 = nullptr; // lend-out: the receiving department; hidden on borrow-in and return
    QLineEdit* 送料人 = nullptr; // goods-in
    QLineEdit* 其它金额 = nullptr; // hidden
    std::vector<QLineEdit*> 货物编号, 货名规格, 规格, 单位, 数量, 单价, 金额, 备注;
    std::vector<QLineEdit*> 原存放仓库, 目标存放仓库; // transfer
    std::vector<QLineEdit*> 行存放仓库; // lend-out, borrow-in: 存放仓库(i)
    std::vector<QLineEdit*> 行供应商; // goods-in: 供应商(i)
    QPushButton* 保存 = nullptr;
    QPushButton* 打印 = nullptr;
    QPushButton* returnButton = nullptr; // XPButton3 or XPButton1

    // The window's fields.
    qint64 DocSequence = 0;
    QString HandlerId;
    QString WarehouseId;
    QString SupplierId;
    std::array<QString, Rows> WarehouseIds {}, SourceWarehouseIds {}, TargetWarehouseIds {}, SupplierIds {};

    void ApplyDocBackColor(qint64 colour);
    void LockDocFields();
    // At first show: a window without a number gets today's date and the next number; one that
    // already shows a number (a stored goods-in) locks its boxes instead.
    void MakeDocNumber(const QDate& today) override;
    // A stored document, as the document query shows it: filled, 保存 off; locked at first show.
    void fillStored(const StoredDocument& document);
    void ComputeLineAmount(int row);
    void Save();

    std::optional<OneStepPicker> pickerFor(QLineEdit* box);
    void runPicker(const OneStepPicker& picker);

    OneStepDocument readDocument() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    std::vector<QLineEdit*> lockedBoxes() const;
    std::vector<QLineEdit*> keyBlockedBoxes() const;
    QLineEdit* boxOf(const LineRefusal& refusal) const;

    const DocumentTypeDefinition* m_type;
    WarehouseContext m_context;
    bool m_showsStored = false;
    // The footer box the design names its receiving department's (WindowDesign::receiverBox), or
    // nullptr.
    QLineEdit* m_receiverBox = nullptr;
};

// Makes the window of `type` on `context`, fills it from `stored` when given (a type whose stored
// lines re-open in its one-step window), numbers it and shows it modally over `parent`; returns
// when it has closed.
void openOneStepWindow(const WarehouseContext& context, const DocumentTypeDefinition& type,
    const StoredDocument* stored = nullptr, QWidget* parent = nullptr);

} // namespace warehouse
