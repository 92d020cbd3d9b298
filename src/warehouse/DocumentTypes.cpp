#include "warehouse/DocumentTypes.h"

#include <stdexcept>

namespace warehouse {

const std::vector<DocumentTypeDefinition>& documentTypes()
{
    static const std::vector<DocumentTypeDefinition> types = {
        {
            .name = "请购单",
            .prefix = "QG",
            .stock = StockDirection::None,
            .tableColumns = " 请购时间 TEXT, 请购单价 INTEGER, 申请数量 INTEGER, 批准人 TEXT, 仓库编号 INTEGER, "
                            "定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "请购时间",
            .quantityColumn = "申请数量",
            .query = { { { "请购单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "请购人", 900 },
                           { "请购单.请购时间", QueryCell::Text, "申请时间", 1200 },
                           { "请购单.请购单价", QueryCell::Number, "单    价", 900 },
                           { "货物信息.计量单位", QueryCell::Text, "单位", 600 },
                           { "请购单.申请数量", QueryCell::Number, "申请数量", 900 },
                           { "请购单.请购单价, 请购单.申请数量", QueryCell::Product, "金额", 900 },
                           { "请购单.批准人", QueryCell::Text, "批准人", 1500 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1200 },
                           { "请购单.定单状况", QueryCell::Text, "定单状况", 1300 },
                           { "请购单.备注", QueryCell::Text, "工程名称", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 请购单.仓库编号", "请购时间", "请购单.申请数量", nullptr, true, true,
                "(注：1.新增领料单-->>2.在此数据表里双击“待批准”的某条记录即显示“请购单-->>"
                "点击“发布”，点击“批准请购单；",
                "     "
                "3.在单据查询表中找到“已批准/"
                "未审核”的领料单记录，双击弹出原始领料单-->>4.填写“实入数量”-->>5."
                "点击“审核保存”（才正式算入出库成功）" },
            .reopen = { { "待批准", false, DocKind::PurchaseRequest, DocState::Pending, true },
                { "已批准/未审核", false, DocKind::PurchaseRequest, DocState::Approved, true },
                { "已取消", false, DocKind::PurchaseRequest, DocState::Cancelled, true } },
            .reopenColumns = ReopenColumns { 5, 10, 11, 12, "请购单价", "申请数量", false },
            .cancelWord = "请购",
            .approval = DocKind::PurchaseRequest,
            .window = WindowDesign {
                .caption = "新增请购单",
                .heading = "请  购  单",
                .widthTwips = 14370,
                .heightTwips = 8265,
                .rows = 8,
                .columns = { { "货物编号", "货物编号", 1400 }, { "货名规格", "物料名称", 1800 }, { "规格", "规格", 1200 }, { "单位", "单位", 700 }, { "申请数量", "申请数量", 1100 }, { "数量", "实入数量", 1100 }, { "单价", "单价", 1100 }, { "金额", "金额", 1200 }, { "供应商", "供应商", 1800 }, { "备注", "备注", 1800 } },
                .handlerLabel = "请购人:",
                .departmentLabel = "请购部门:",
                .hint = "1.新增请购单-->>2.在“单据查询”中查询“请购单”的数据表里双击某“已批准/"
                    "未审核”记录即显示“请购单”-->>3.填写“实入数量”-->>4.点击“审核保存”",
                .publishName = "XPBu发布",
                .publishCaption = "发  布",
                .postName = "保存",
                .printName = "XPBu打印",
            },
            .toolbar = ToolbarEntry { "Image2", "新增请购单" },
        },
        {
            .name = "入库单",
            .prefix = "RK",
            .stock = StockDirection::In,
            .tableColumns = " 送料人 TEXT, 入库时间 TEXT, 入库单价 INTEGER, 入库数量 INTEGER, 供应商编号 TEXT COLLATE "
                            "NOCASE, 仓库编号 INTEGER, 定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT",
            .indexed = { QStringLiteral("供应商编号") },
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "入库时间",
            .quantityColumn = "入库数量",
            .query = { { { "入库单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "经办人", 1200 },
                           { "入库单.入库时间", QueryCell::Text, "入库时间", 1200 },
                           { "入库单.入库单价", QueryCell::Number, "入库单价", 900 },
                           { "货物信息.计量单位", QueryCell::Text, "计量单位", 900 },
                           { "入库单.入库数量", QueryCell::Number, "入库数量", 900 },
                           { "入库单.入库单价, 入库单.入库数量", QueryCell::Product, "金额", 900 },
                           { "供应商.供应商名称", QueryCell::Text, "供应商", 2000 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1300 },
                           { "入库单.定单状况", QueryCell::Text, "定单状况", 1000 } },
                " JOIN 仓库 ON 仓库.编号 = 入库单.仓库编号 JOIN 供应商 ON 供应商.编号 = 入库单.供应商编号", "入库时间",
                "入库单.入库数量", "入库单.仓库编号", false, true },
            .balance = { { "仓库编号", nullptr, BalanceLine::Receipts, true } },
            .reopen = { { "已审核", false, DocKind::PurchaseRequest, DocState::PostedGoodsIn, true },
                { "已处理", true, DocKind::PurchaseRequest, DocState::PostedGoodsIn, true } },
            .reopenColumns = ReopenColumns { 5, -1, 11, 12, "入库单价", "入库数量", true },
            .guardsSuppliers = true,
            .oneStep = OneStepKind::GoodsIn,
            .oneStepSave = OneStepSave {
                .from = OneStepWarehouse::None,
                .to = OneStepWarehouse::Header,
                .supplierPerLine = true,
                .moveRefused = " 入库失败,不能入库",
                .stockLeft = "",
                .roomLeft = ",剩余限量为",
                .emptyMaximumIsZero = true,
                .columns = { { "送料人", OneStepValue::Deliverer }, { "入库时间", OneStepValue::Date },
                    { "入库单价", OneStepValue::Price }, { "入库数量", OneStepValue::Quantity },
                    { "供应商编号", OneStepValue::Supplier }, { "仓库编号", OneStepValue::To },
                    { "定单状况", OneStepValue::Done }, { "备注", OneStepValue::Remark } },
            },
            .window = WindowDesign {
                .caption = "新增入库单",
                .heading = "入  库  单",
                .widthTwips = 13365,
                .heightTwips = 5865,
                .rows = 4,
                .columns = { { "货物编号", "物料代码", 1400 }, { "货名规格", "物料名称", 1900 }, { "规格", "规格", 1200 }, { "单位", "单位", 800 }, { "数量", "数量", 1100 }, { "单价", "单价", 1000 }, { "金额", "金额", 1100 }, { "供应商", "供应商", 1700 }, { "备注", "备注", 1600 } },
                .returnName = "XPButton1",
                .headerWarehouse = true,
                .footer = { { "送料人:", "送料人" }, { "部门:", "Text1" }, { "收料人:", "经办人" } },
                .goodsPickTitle = "请选择入库货物",
            },
            .toolbar = ToolbarEntry { "asPopup15", " 新增入库单" },
        },
        {
            .name = "领料单",
            .prefix = "LL",
            .stock = StockDirection::None,
            .tableColumns = " 出库时间 TEXT, 出库单价 INTEGER, 申请数量 INTEGER, 批准人 TEXT, 仓库编号 INTEGER, "
                            "定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "出库时间",
            .quantityColumn = "申请数量",
            .query = { { { "领料单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "领料人", 900 },
                           { "领料单.出库时间", QueryCell::Text, "申请时间", 1200 },
                           { "领料单.出库单价", QueryCell::Number, "单    价", 900 },
                           { "货物信息.计量单位", QueryCell::Text, "单位", 600 },
                           { "领料单.申请数量", QueryCell::Number, "申请数量", 900 },
                           { "领料单.出库单价, 领料单.申请数量", QueryCell::Product, "金额", 900 },
                           { "领料单.批准人", QueryCell::Text, "批准人", 1500 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1200 },
                           { "领料单.定单状况", QueryCell::Text, "定单状况", 1300 },
                           { "领料单.备注", QueryCell::Text, "工程名称", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 领料单.仓库编号", "出库时间", "领料单.申请数量", "领料单.仓库编号", true,
                true,
                "(注：1.新增领料单-->>2.在此数据表里双击“待批准”的某条记录即显示“领料单-->>"
                "点击“发布”，点击“批准领料单；”",
                "     "
                "3.在单据查询表中找到“已批准/"
                "未审核”的领料单记录，双击弹出原始领料单-->>4.填写“实领数量”-->>5."
                "点击“审核保存”（才正式算入出库成功）" },
            .reopen = { { "待批准", false, DocKind::Requisition, DocState::Pending, true },
                { "已批准/未审核", false, DocKind::Requisition, DocState::Approved, true },
                { "已审核", false, DocKind::Requisition, DocState::PostedRequisition, true },
                { "已取消", false, DocKind::Requisition, DocState::CancelledRequisition, true } },
            .reopenColumns = ReopenColumns { 5, 10, 11, 12, "出库单价", "申请数量", false },
            .cancelWord = "领料",
            .approval = DocKind::Requisition,
            .window = WindowDesign {
                .caption = "新增出库单",
                .heading = "领  料  单",
                .widthTwips = 12720,
                .heightTwips = 6465,
                .rows = 4,
                .columns = { { "货物编号", "货物编号", 1400 }, { "货名规格", "物料名称", 1800 }, { "规格", "规格", 1200 }, { "单位", "单位", 700 }, { "申请数量", "申请数量", 1100 }, { "数量", "实领数量", 1100 }, { "单价", "单价", 1100 }, { "金额", "金额", 1200 }, { "备注", "工程名称", 1800 } },
                .handlerLabel = "领料人:",
                .departmentLabel = "领料部门:",
                .hint = "1.新增领料单-->>2.在“单据查询”中查询“领料单”的表里双击某“已批准/"
                    "未审核”记录即显示“领料单”-->>3.填写“实领数量”-->>4.点击“审核保存”",
                .publishName = "打印",
                .publishCaption = "发  布",
                .postName = "保存",
                .printName = "XPBut打印",
            },
            .toolbar = ToolbarEntry { "asPopup19", " 新增领料单" },
        },
        {
            .name = "出库单",
            .prefix = "CK",
            .stock = StockDirection::Out,
            .tableColumns
            = " 出库时间 TEXT, 出库单价 INTEGER, 申请数量 INTEGER, 出库数量 INTEGER, 批准人 TEXT, 仓库编号 "
              "INTEGER, 定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT COLLATE NOCASE",
            .indexed = { QStringLiteral("备注") },
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "出库时间",
            .quantityColumn = "出库数量",
            .query = { { { "出库单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "领取人", 1200 },
                           { "出库单.出库时间", QueryCell::Text, "出库时间", 1200 },
                           { "出库单.出库单价", QueryCell::Number, "出库单价", 900 },
                           { "货物信息.计量单位", QueryCell::Text, "计量单位", 900 },
                           { "出库单.申请数量", QueryCell::Number, "申请数量", 900 },
                           { "出库单.出库数量", QueryCell::Number, "实领数量", 900 },
                           { "出库单.出库单价, 出库单.出库数量", QueryCell::Product, "金额", 900 },
                           { "出库单.批准人", QueryCell::Text, "批准人", 1000 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1200 },
                           { "出库单.定单状况", QueryCell::Text, "定单状况", 1300 },
                           { "出库单.备注", QueryCell::Text, "工程名称", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 出库单.仓库编号", "出库时间", "出库单.出库数量", "出库单.仓库编号", false,
                true },
            .balance = { { "仓库编号", "已审核", BalanceLine::Issued, false } },
            .reopen = { { "已审核", false, DocKind::Requisition, DocState::PostedGoodsOut, false } },
            .reopenColumns = ReopenColumns { 5, 11, 12, 13, "出库单价", "申请数量", false },
            .guardsProjects = true,
        },
        {
            .name = "借入单",
            .prefix = "JR",
            .stock = StockDirection::In,
            .tableColumns
            = " 借入时间 TEXT, 借入数量 INTEGER, 供应商编号 TEXT COLLATE NOCASE, 仓库编号 INTEGER, 定单状况 "
              "TEXT, 其它金额 INTEGER, 备注 TEXT",
            .indexed = { QStringLiteral("供应商编号") },
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "借入时间",
            .quantityColumn = "借入数量",
            .query = { { { "借入单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "经办人", 1200 },
                           { "借入单.借入时间", QueryCell::Text, "借入时间", 1200 },
                           { "货物信息.计量单位", QueryCell::Text, "计量单位", 900 },
                           { "借入单.借入数量", QueryCell::Number, "借入数量", 900 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1200 },
                           { "借入单.定单状况", QueryCell::Text, "定单状况", 1000 },
                           { "借入单.备注", QueryCell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 借入单.仓库编号", "借入时间", "借入单.借入数量", "借入单.仓库编号", false,
                true },
            .balance = { { "仓库编号", "已处理", BalanceLine::BorrowedIn, true } },
            .guardsSuppliers = true,
            .oneStep = OneStepKind::BorrowIn,
            .oneStepLogged = true,
            .oneStepSave = OneStepSave {
                .from = OneStepWarehouse::None,
                .to = OneStepWarehouse::Line,
                .lineWarehouseMissing = " 请选择存放仓库!",
                .moveRefused = " 借入失败,不能借入",
                .stockLeft = "",
                .roomLeft = ",剩余限量为",
                .columns = { { "借入时间", OneStepValue::Date }, { "借入数量", OneStepValue::Quantity },
                    { "供应商编号", OneStepValue::Receiver }, { "仓库编号", OneStepValue::To },
                    { "定单状况", OneStepValue::Done }, { "备注", OneStepValue::Remark } },
            },
            .window = WindowDesign {
                .caption = "新增借入单",
                .heading = "借  入  单",
                .widthTwips = 12270,
                .heightTwips = 5790,
                .rows = 4,
                .columns = { { "货物编号", "货物编号", 1400 }, { "货名规格", "物料名称", 1900 }, { "规格", "规格", 1200 }, { "单位", "单位", 800 }, { "数量", "数量", 1100 }, { "存放仓库", "存放仓库", 1700 }, { "备注", "备注", 1800 } },
                .returnName = "XPButton3",
                .footer = { { "经办人:", "经办人" }, { "部门:", "Text1" } },
                .hidden = { "供应商" },
                .otherAmount = true,
                .goodsPickTitle = "请选择借入货物",
            },
            .toolbar = ToolbarEntry { "asPopup14", " 新增借入单" },
        },
        {
            .name = "借出单",
            .prefix = "JC",
            .stock = StockDirection::Out,
            .tableColumns
            = " 借出时间 TEXT, 借出数量 INTEGER, 供应商编号 TEXT COLLATE NOCASE, 仓库编号 INTEGER, 定单状况 "
              "TEXT, 其它金额 INTEGER, 备注 TEXT",
            .indexed = { QStringLiteral("供应商编号") },
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "借出时间",
            .quantityColumn = "借出数量",
            .query = { { { "借出单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "领取人", 1200 },
                           { "经办人.部门名称", QueryCell::Text, "部门", 2000 },
                           { "借出单.借出时间", QueryCell::Text, "借出时间", 1200 },
                           { "货物信息.计量单位", QueryCell::Text, "计量单位", 900 },
                           { "借出单.借出数量", QueryCell::Number, "借出数量", 900 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1200 },
                           { "借出单.定单状况", QueryCell::Text, "定单状况", 1000 },
                           { "借出单.备注", QueryCell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 借出单.仓库编号", "借出时间", "借出单.借出数量", "借出单.仓库编号", false,
                true },
            .balance = { { "仓库编号", "已处理", BalanceLine::LentOut, false } },
            .guardsSuppliers = true,
            .oneStep = OneStepKind::LendOut,
            .oneStepLogged = true,
            .oneStepSave = OneStepSave {
                .from = OneStepWarehouse::Line,
                .to = OneStepWarehouse::None,
                .lineWarehouseMissing = " 请选择存放仓库!",
                .moveRefused = " 借出失败,不能借出",
                .stockLeft = ",库存剩余量为",
                .roomLeft = "",
                .columns = { { "借出时间", OneStepValue::Date }, { "借出数量", OneStepValue::Quantity },
                    { "供应商编号", OneStepValue::Receiver }, { "仓库编号", OneStepValue::From },
                    { "定单状况", OneStepValue::Done }, { "备注", OneStepValue::Remark } },
            },
            .window = WindowDesign {
                .caption = "新增借出单",
                .heading = "借  出  单",
                .widthTwips = 12135,
                .heightTwips = 6105,
                .rows = 4,
                .columns = { { "货物编号", "货物编号", 1400 }, { "货名规格", "物料名称", 1900 }, { "规格", "规格", 1200 }, { "单位", "单位", 800 }, { "数量", "数量", 1100 }, { "存放仓库", "存放仓库", 1700 }, { "备注", "备注", 1800 } },
                .returnName = "XPButton3",
                .footer = { { "经办人:", "经办人" }, { "部门:", "Text1" }, { "领取部门", "供应商" } },
                .otherAmount = true,
                .goodsPickTitle = "请选择借出货物",
                .goodsFromStock = true,
            },
            .toolbar = ToolbarEntry { "asPopup18", "新增借出单" },
        },
        {
            .name = "调拔单",
            .prefix = "DB",
            .stock = StockDirection::Transfer,
            .tableColumns = " 调拔时间 TEXT, 调拔数量 INTEGER, 原仓库编号 INTEGER, 目标仓库编号 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("原仓库编号"), QStringLiteral("目标仓库编号") },
            .dateColumn = "调拔时间",
            .quantityColumn = "调拔数量",
            .query = { { { "调拔单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "经办人", 1200 },
                           { "调拔单.调拔时间", QueryCell::Text, "调拔时间", 1200 },
                           { "货物信息.计量单位", QueryCell::Text, "计量单位", 900 },
                           { "调拔单.调拔数量", QueryCell::Number, "调拔数量", 900 },
                           { "仓库.仓库名称", QueryCell::Text, "原存放仓库", 1200 },
                           { "(SELECT 仓库名称 FROM 仓库 AS 目标 WHERE 目标.编号 = 调拔单.目标仓库编号)",
                               QueryCell::Text, "目标仓库", 1200 },
                           { "调拔单.备注", QueryCell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 调拔单.原仓库编号", "调拔时间", "调拔单.调拔数量", nullptr, false, false },
            .balance = { { "目标仓库编号", nullptr, BalanceLine::TransferredIn, true },
                { "原仓库编号", nullptr, BalanceLine::TransferredOut, false } },
            .oneStep = OneStepKind::Transfer,
            .oneStepLogged = true,
            .oneStepSave = OneStepSave {
                .from = OneStepWarehouse::Line,
                .to = OneStepWarehouse::Target,
                .lineWarehouseMissing = " 请选择原存放仓库!",
                .targetMissing = " 请选择目标存放仓库!",
                .moveRefused = " 调拔失败,不能调拔",
                .stockLeft = ",原仓库库存剩余量为",
                .roomLeft = ",目标仓库剩余限量为",
                .columns = { { "调拔时间", OneStepValue::Date }, { "调拔数量", OneStepValue::Quantity },
                    { "原仓库编号", OneStepValue::From }, { "目标仓库编号", OneStepValue::To },
                    { "备注", OneStepValue::Remark } },
            },
            .window = WindowDesign {
                .caption = "新增调拔单",
                .heading = "调  拔  单",
                .widthTwips = 13905,
                .heightTwips = 5700,
                .rows = 4,
                .columns = { { "货物编号", "货物编号", 1400 }, { "货名规格", "物料名称", 1900 }, { "规格", "规格", 1200 }, { "单位", "单位", 800 }, { "数量", "数量", 1100 }, { "原存放仓库", "原存放仓库", 1700 }, { "目标存放仓库", "目标存放仓库", 1700 }, { "备注", "备注", 2000 } },
                .returnName = "XPButton3",
                .footer = { { "经办人:", "经办人" } },
                .otherAmount = true,
                .goodsPickTitle = "请选择调拔货物",
                .goodsFromStock = true,
            },
            .toolbar = ToolbarEntry { "asPopup9", "新增调拔单" },
        },
        {
            .name = "报损单",
            .prefix = "BS",
            .stock = StockDirection::Out,
            .tableColumns
            = " 报损时间 TEXT, 报损单价 INTEGER, 报损数量 INTEGER, 仓库编号 INTEGER, 定单状况 TEXT, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "报损时间",
            .quantityColumn = "报损数量",
            .query = { { { "报损单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物类别", QueryCell::Text, "货物类别", 900 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 1200 },
                           { "经办人.联系人", QueryCell::Text, "经办人", 1200 },
                           { "报损单.报损时间", QueryCell::Text, "报损时间", 1200 },
                           { "报损单.报损单价", QueryCell::Number, "单价", 600 },
                           { "货物信息.计量单位", QueryCell::Text, "单位", 600 },
                           { "报损单.报损数量", QueryCell::Number, "报损数量", 900 },
                           { "报损单.报损单价, 报损单.报损数量", QueryCell::Product, "金额", 900 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 1500 },
                           { "报损单.定单状况", QueryCell::Text, "定单状况", 1300 },
                           { "报损单.备注", QueryCell::Text, "备注", 1500 } },
                " JOIN 仓库 ON 仓库.编号 = 报损单.仓库编号", "报损时间", "报损单.报损数量", "报损单.仓库编号", true,
                false,
                "(注：1.新增报损单-->>2.在此数据表里双击“待批准”的某条记录即显示“报损单-->>"
                "点击“发布”，点击“批准报损单；",
                "     "
                "3.在单据查询表中找到“已批准/"
                "未审核”的报损单记录，双击弹出原始报损单-->>4.填写“实领数量”-->>5."
                "点击“审核保存”（才正式算入报损成功）" },
            .balance = { { "仓库编号", "已审核", BalanceLine::WrittenOff, false } },
            .reopen = { { "待批准", false, DocKind::WriteOff, DocState::Pending, true },
                { "已批准/未审核", false, DocKind::WriteOff, DocState::Approved, true },
                { "已审核", false, DocKind::WriteOff, DocState::PostedWriteOff, true },
                { "已取消", false, DocKind::WriteOff, DocState::Cancelled, true } },
            .reopenColumns = ReopenColumns { -1, -1, 10, 11, "报损单价", "报损数量", false },
            .cancelWord = "报损",
            .approval = DocKind::WriteOff,
            .window = WindowDesign {
                .caption = "新增报损单",
                .heading = "报  损  单",
                .widthTwips = 11895,
                .heightTwips = 6030,
                .rows = 4,
                .columns = { { "货物编号", "货物编号", 1500 }, { "货名规格", "物料名称", 2000 }, { "规格", "规格", 1300 }, { "单位", "单位", 800 }, { "数量", "数量", 1200 }, { "单价", "单价", 1200 }, { "金额", "金额", 1300 }, { "备注", "备注", 2000 } },
                .handlerLabel = "经办人:",
                .departmentLabel = "部门:",
                .hint = "1.新增报损单-->>2.在“单据查询”中查询“报损单”的数据表里双击某“已批准/"
                    "未审核”记录即显示“报损单”-->>3.“审核保存”",
                .publishName = "打印",
                .publishCaption = "发   布",
                .postName = "确认报损",
                .printName = "打印打印",
            },
            .toolbar = ToolbarEntry { "asPopup17", "新增报损单" },
        },
        {
            .name = "退库单",
            .prefix = "TK",
            .stock = StockDirection::Out,
            .tableColumns
            = " 退库时间 TEXT, 退库单价 INTEGER, 退库数量 INTEGER, 供应商编号 TEXT COLLATE NOCASE, 仓库编号 "
              "INTEGER, 其它金额 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "退库时间",
            .quantityColumn = "退库数量",
            .query = { { { "退库单.单据编号", QueryCell::Text, "单据编号", 1800 },
                           { "货物信息.货物名称", QueryCell::Text, "货物名称", 1500 },
                           { "货物信息.货物规格", QueryCell::Text, "货物规格", 900 },
                           { "经办人.联系人", QueryCell::Text, "经办人", 1200 },
                           { "退库单.退库时间", QueryCell::Text, "退库时间", 1200 },
                           { "退库单.退库单价", QueryCell::Number, "退库单价", 900 },
                           { "货物信息.计量单位", QueryCell::Text, "计量单位", 900 },
                           { "退库单.退库数量", QueryCell::Number, "退库数量", 900 },
                           { "退库单.退库单价, 退库单.退库数量", QueryCell::Product, "金额", 900 },
                           { "仓库.仓库名称", QueryCell::Text, "存放仓库", 2000 },
                           { "退库单.备注", QueryCell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 退库单.仓库编号", "退库时间", "退库单.退库数量", "退库单.仓库编号", false,
                true },
            .balance = { { "仓库编号", nullptr, BalanceLine::Returned, false } },
            .oneStep = OneStepKind::Return,
            .oneStepSave = OneStepSave {
                .from = OneStepWarehouse::Header,
                .to = OneStepWarehouse::None,
                .moveRefused = " 退库失败,不能退库",
                .stockLeft = ",库存剩余量为",
                .roomLeft = "",
                .informationIcon = true,
                .columns = { { "退库时间", OneStepValue::Date }, { "退库单价", OneStepValue::Price },
                    { "退库数量", OneStepValue::Quantity }, { "仓库编号", OneStepValue::From },
                    { "备注", OneStepValue::Remark } },
            },
            .window = WindowDesign {
                .caption = "新增退货单",
                .heading = "退  库  单",
                .widthTwips = 11505,
                .heightTwips = 5715,
                .rows = 4,
                .columns = { { "货物编号", "货物编号", 1400 }, { "货名规格", "物料名称", 1900 }, { "规格", "规格", 1200 }, { "单位", "单位", 800 }, { "数量", "数量", 1100 }, { "单价", "单价", 1000 }, { "金额", "金额", 1100 }, { "备注", "备注", 1600 } },
                .returnName = "XPButton1",
                .footer = { { "经办人:", "经办人" }, { "部门:", "Text1" }, { "存放仓库", "存放仓库" } },
                .hidden = { "供应商" },
                .otherAmount = true,
                .goodsPickTitle = "请选择入库货物",
            },
            .toolbar = ToolbarEntry { "asPopup1", "新增退库单" },
        },
    };
    return types;
}

const DocumentTypeDefinition* documentTypeNamed(const QString& name)
{
    for (const DocumentTypeDefinition& type : documentTypes()) {
        if (name == type.table())
            return &type;
    }
    return nullptr;
}

const DocumentTypeDefinition& oneStepType(OneStepKind kind)
{
    for (const DocumentTypeDefinition& type : documentTypes()) {
        if (type.oneStep == kind)
            return type;
    }
    throw std::invalid_argument("no document type for a one-step kind");
}

const DocumentTypeDefinition& approvalType(DocKind kind)
{
    for (const DocumentTypeDefinition& type : documentTypes()) {
        if (type.approval == kind)
            return type;
    }
    throw std::invalid_argument("no document type for an approval window");
}

const QStringList& documentTables()
{
    static const QStringList tables = [] {
        QStringList names;
        for (const DocumentTypeDefinition& type : documentTypes())
            names << type.table();
        return names;
    }();
    return tables;
}

void requireDocumentTable(const QString& table)
{
    if (!documentTables().contains(table))
        throw std::invalid_argument("not a document table: " + table.toStdString());
}

} // namespace warehouse
