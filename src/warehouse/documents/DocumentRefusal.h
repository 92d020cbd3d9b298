#pragma once

// A refusal of a document's input that names the box the operator has to mend: the window shows
// the message and puts the focus there. No widgets here.

#include "platform/Refusal.h"

namespace warehouse {

// The line boxes a refusal can point at.
enum class LineBox { Requested, Quantity, Price, Goods, Warehouse, TargetWarehouse, Supplier };

class LineRefusal : public platform::Refusal {
public:
    LineRefusal(const QString& text, int row, LineBox box)
        : platform::Refusal(text, {}, platform::MessageIcon::Information)
        , m_row(row)
        , m_box(box)
    {
    }
    int row() const { return m_row; }
    LineBox box() const { return m_box; }

private:
    int m_row;
    LineBox m_box;
};

// A refusal of a header box or of the document as a whole: information icon, no title of its own.
inline platform::Refusal inputRefusal(const QString& text)
{
    return platform::Refusal(text, {}, platform::MessageIcon::Information);
}

// Said of a warehouse box that shows a name no registered warehouse has any more (another program
// deleted or renamed it while the window was open): the box is not empty, so "请填写存放仓库!"
// would contradict it.
inline QString warehouseGoneText(const QString& name)
{
    return QStringLiteral("仓库“%1”已不存在,请重新选择!").arg(name);
}

} // namespace warehouse
