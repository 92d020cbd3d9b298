/*
 * Holds the nine document types of the warehouse as data and answers lookups on them. Each builder
 * function returns one definition with its SQL fragments, save rules and window design;
 * withOwnTable puts the type's table name into the fragments, and the first call of typeList keeps
 * the results for the rest of the run. The lookups scan that one list in its order, by name,
 * one-step kind or approval kind. AddedDocumentType appends one more definition to the same list
 * and takes it off again, rebuilding the table names both times so that the two agree.
 */
#include "warehouse/DocumentTypes.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace warehouse {

namespace {

    // A request to buy: published, approved, then posted as goods received into 入库单.
    DocumentTypeDefinition purchaseRequest()
    {
        // The request moves no goods itself: its stock direction is None and it has no balance
        // entry, so goods count only through the 入库单 row that posting writes. Each name in
        // postedColumns must be a column of goodsIn()'s table, and each stored name a column of
        // this one; 请购单价, for instance, is carried into 入库单价. tableColumns lists the type's own
        // columns, so 单据编号 is selected though absent there. The grid keeps two quantities apart:
        // 申请数量 is the amount asked for, 数量 (captioned 实入数量) the amount that came in.
        return {
            .name = "请购单",
            .prefix = "QG",
            .stock = StockDirection::None,
            .tableColumns = " 请购时间 TEXT, 请购单价 INTEGER, 申请数量 INTEGER, 批准人 TEXT, 仓库编号 INTEGER, "
                            "定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "请购时间",
            .quantityColumn = "申请数量",
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "请购人", .width = 900 },
                    { .select = "@.请购时间", .kind = QueryCell::Text, .caption = "申请时间", .width = 1200 },
                    { .select = "@.请购单价", .kind = QueryCell::Number, .caption = "单    价", .width = 900 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "单位", .width = 600 },
                    { .select = "@.申请数量", .kind = QueryCell::Number, .caption = "申请数量", .width = 900 },
                    { .select = "@.请购单价, @.申请数量", .kind = QueryCell::Product, .caption = "金额", .width = 900 },
                    { .select = "@.批准人", .kind = QueryCell::Text, .caption = "批准人", .width = 1500 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1200 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1300 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "工程名称", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "请购时间",
                .quantityColumn = "@.申请数量",
                .approval = true,
                .otherAmount = true,
                .helpTitle = "(注：1.新增领料单-->>2.在此数据表里双击“待批准”的某条记录即显示“请购单-->>点击“发布”，点击“批准请购单；",
                .helpLine = "     3.在单据查询表中找到“已批准/未审核”的领料单记录，双击弹出原始领料单-->>4.填写“实入数量”-->>5.点击“审核保存”（才正式算入出库成功）",
            },
            .reopen = {
                { .status = "待批准", .state = DocState::Pending },
                { .status = "已批准/未审核", .state = DocState::Approved },
                { .status = "已取消", .state = DocState::Cancelled },
            },
            .reopenColumns = ReopenColumns { .date = "@.请购时间", .approver = "@.批准人", .warehouse = "仓库.仓库名称",
                .status = "@.定单状况", .price = "请购单价", .quantity = "申请数量" },
            .cancelWord = "请购",
            .approval = DocKind::PurchaseRequest,
            .approvalSave = ApprovalSave {
                .handlerMissing = "请填写请购人!",
                .approver = true,
                .approverRequired = true,
                .quantityMissing = " 请填写申请数量!",
                .incoming = true,
                .publishRefused = " 请购失败,不能申请数量 ",
                .publishFirst = ",剩余最高限量为",
                .postHeaderChecked = true,
                .postQuantityMissing = " 请填写实入数量!",
                .supplierPerLine = true,
                .postRefused = " 请购失败,不能入库",
                .postFirst = ",剩余限量为",
                .postedAs = "入库单",
                .postedColumns = {
                    // The approver delivers what was requested.
                    { .name = "送料人", .value = PostedValue::Stored, .stored = "批准人" },
                    { .name = "入库时间", .value = PostedValue::Date },
                    { .name = "入库单价", .value = PostedValue::Stored, .stored = "请购单价" },
                    { .name = "入库数量", .value = PostedValue::Quantity },
                    { .name = "供应商编号", .value = PostedValue::Supplier },
                    { .name = "仓库编号", .value = PostedValue::Warehouse },
                    { .name = "定单状况", .value = PostedValue::Posted },
                    { .name = "备注", .value = PostedValue::Stored, .stored = "备注" },
                },
            },
            .window = WindowDesign {
                .caption = "新增请购单",
                .heading = "请  购  单",
                .widthTwips = 14370,
                .heightTwips = 8265,
                .rows = 8,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1800 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 700 },
                    { .name = "申请数量", .caption = "申请数量", .widthTwips = 1100 },
                    { .name = "数量", .caption = "实入数量", .widthTwips = 1100 },
                    { .name = "单价", .caption = "单价", .widthTwips = 1100 },
                    { .name = "金额", .caption = "金额", .widthTwips = 1200 },
                    { .name = "供应商", .caption = "供应商", .widthTwips = 1800 },
                    { .name = "备注", .caption = "备注", .widthTwips = 1800 },
                },
                .handlerLabel = "请购人:",
                .departmentLabel = "请购部门:",
                .hint = "1.新增请购单-->>2.在“单据查询”中查询“请购单”的数据表里双击某“已批准/"
                    "未审核”记录即显示“请购单”-->>3.填写“实入数量”-->>4.点击“审核保存”",
                .publishName = "XPBu发布",
                .publishCaption = "发  布",
                .postName = "保存",
                .printName = "XPBu打印",
                .goodsPickTitle = "请选择出库货物",
                .promptText = "新货物申请请购，请批准！",
                .publishHandler = "PublishPurchaseRequest：",
                .postHandler = "PostPurchaseAsReceipt：",
                .postOffAtFirst = true,
                .postedHidesHint = true,
            },
            .toolbar = ToolbarEntry { .name = "Image2", .caption = "新增请购单" },
        };
    }

    // Goods received into the header's warehouse, one supplier a line.
    DocumentTypeDefinition goodsIn()
    {
        // Rows get here in two ways, and the status tells them apart: 已审核 reopens under 请购单, 已处理
        // in the one-step window. Both joins are inner joins, so a row whose 仓库编号 or 供应商编号 finds
        // no partner drops out of the listing although it is still in the table. Goods come from
        // outside, hence from is None and to is Header, and headerWarehouse gives the window the
        // matching field. The names in the two column lists that write here, this oneStepSave and
        // purchaseRequest()'s postedColumns, have to stay columns of tableColumns.
        return {
            .name = "入库单",
            .prefix = "RK",
            .stock = StockDirection::In,
            .tableColumns = " 送料人 TEXT, 入库时间 TEXT, 入库单价 INTEGER, 入库数量 INTEGER, 供应商编号 TEXT COLLATE "
                            "NOCASE, 仓库编号 INTEGER, 定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT",
            .indexed = { QStringLiteral("供应商编号") },
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "入库时间",
            .quantityColumn = "入库数量",
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "经办人", .width = 1200 },
                    { .select = "@.入库时间", .kind = QueryCell::Text, .caption = "入库时间", .width = 1200 },
                    { .select = "@.入库单价", .kind = QueryCell::Number, .caption = "入库单价", .width = 900 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "计量单位", .width = 900 },
                    { .select = "@.入库数量", .kind = QueryCell::Number, .caption = "入库数量", .width = 900 },
                    { .select = "@.入库单价, @.入库数量", .kind = QueryCell::Product, .caption = "金额", .width = 900 },
                    { .select = "供应商.供应商名称", .kind = QueryCell::Text, .caption = "供应商", .width = 2000 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1300 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号 JOIN 供应商 ON 供应商.编号 = @.供应商编号",
                .dateColumn = "入库时间",
                .quantityColumn = "@.入库数量",
                .warehouseColumn = "@.仓库编号",
                .approval = false,
                .otherAmount = true,
            },
            .balance = {
                { .warehouseColumn = "仓库编号", .status = nullptr, .line = BalanceLine::Receipts, .inflow = true },
            },
            .reopen = {
                { .status = "已审核", .state = DocState::PostedAs, .window = "请购单" },
                { .status = "已处理", .state = DocState::PostedAs, .oneStepWindow = true },
            },
            .reopenColumns = ReopenColumns { .date = "@.入库时间", .warehouse = "仓库.仓库名称", .status = "@.定单状况",
                .price = "入库单价", .quantity = "入库数量", .supplier = true },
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
                .columns = {
                    { .name = "送料人", .value = OneStepValue::Deliverer },
                    { .name = "入库时间", .value = OneStepValue::Date },
                    { .name = "入库单价", .value = OneStepValue::Price },
                    { .name = "入库数量", .value = OneStepValue::Quantity },
                    { .name = "供应商编号", .value = OneStepValue::Supplier },
                    { .name = "仓库编号", .value = OneStepValue::To },
                    { .name = "定单状况", .value = OneStepValue::Done },
                    { .name = "备注", .value = OneStepValue::Remark },
                },
            },
            .window = WindowDesign {
                .caption = "新增入库单",
                .heading = "入  库  单",
                .widthTwips = 13365,
                .heightTwips = 5865,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "物料代码", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1900 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 800 },
                    { .name = "数量", .caption = "数量", .widthTwips = 1100 },
                    { .name = "单价", .caption = "单价", .widthTwips = 1000 },
                    { .name = "金额", .caption = "金额", .widthTwips = 1100 },
                    { .name = "供应商", .caption = "供应商", .widthTwips = 1700 },
                    { .name = "备注", .caption = "备注", .widthTwips = 1600 },
                },
                .returnName = "XPButton1",
                .headerWarehouse = true,
                .footer = {
                    { .caption = "送料人:", .name = "送料人" },
                    { .caption = "部门:", .name = "Text1" },
                    { .caption = "收料人:", .name = "经办人" },
                },
                .openWhenLocked = { "备注" },
                .goodsPickTitle = "请选择入库货物",
            },
            .toolbar = ToolbarEntry { .name = "asPopup15", .caption = " 新增入库单" },
        };
    }

    // A request to take goods out: published, approved, then posted as 出库单.
    DocumentTypeDefinition requisition()
    {
        // The window caption reads 新增出库单 while name, heading and toolbar say 领料单, so the type must
        // be looked up by name and not by caption. Control names mislead in the same way: the one
        // named 打印 publishes, and XPBut打印 prints. Posting writes both the stored 申请数量 and the
        // quantity really handed out to 出库单, so 10 asked for and 8 given stay visible as 10 and 8.
        // There is no balance entry here; one beside that of 出库单 would take the same goods out
        // twice.
        return {
            .name = "领料单",
            .prefix = "LL",
            .stock = StockDirection::None,
            .tableColumns = " 出库时间 TEXT, 出库单价 INTEGER, 申请数量 INTEGER, 批准人 TEXT, 仓库编号 INTEGER, "
                            "定单状况 TEXT, 其它金额 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "出库时间",
            .quantityColumn = "申请数量",
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "领料人", .width = 900 },
                    { .select = "@.出库时间", .kind = QueryCell::Text, .caption = "申请时间", .width = 1200 },
                    { .select = "@.出库单价", .kind = QueryCell::Number, .caption = "单    价", .width = 900 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "单位", .width = 600 },
                    { .select = "@.申请数量", .kind = QueryCell::Number, .caption = "申请数量", .width = 900 },
                    { .select = "@.出库单价, @.申请数量", .kind = QueryCell::Product, .caption = "金额", .width = 900 },
                    { .select = "@.批准人", .kind = QueryCell::Text, .caption = "批准人", .width = 1500 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1200 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1300 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "工程名称", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "出库时间",
                .quantityColumn = "@.申请数量",
                .warehouseColumn = "@.仓库编号",
                .approval = true,
                .otherAmount = true,
                .helpTitle = "(注：1.新增领料单-->>2.在此数据表里双击“待批准”的某条记录即显示“领料单-->>点击“发布”，点击“批准领料单；”",
                .helpLine = "     3.在单据查询表中找到“已批准/未审核”的领料单记录，双击弹出原始领料单-->>4.填写“实领数量”-->>5.点击“审核保存”（才正式算入出库成功）",
            },
            .reopen = {
                { .status = "待批准", .state = DocState::Pending },
                { .status = "已批准/未审核", .state = DocState::Approved },
                { .status = "已审核", .state = DocState::Posted },
                { .status = "已取消", .state = DocState::Cancelled },
            },
            .reopenColumns = ReopenColumns { .date = "@.出库时间", .approver = "@.批准人", .warehouse = "仓库.仓库名称",
                .status = "@.定单状况", .price = "出库单价", .quantity = "申请数量" },
            .cancelWord = "领料",
            .approval = DocKind::Requisition,
            .approvalSave = ApprovalSave {
                .handlerMissing = "请填写领料人!",
                .approver = true,
                .quantityMissing = " 请填写申请数量!",
                .publishRefused = " 申请失败,不能申请",
                .publishFirst = " 申请失败,现剩余库存数量为 ",
                .publishSecond = " 、或已到安全点以下了。需要高级管理员才能申请",
                .postHeaderChecked = true,
                .postQuantityMissing = " 请填写实领数量!",
                .postRefused = " 出库失败,不能出库",
                .postFirst = " 出库失败,现剩余库存数量为 ",
                .postSecond = " 、或已到安全点以下了。需要高级管理员才能出库",
                .postedAs = "出库单",
                .postedColumns = {
                    { .name = "出库时间", .value = PostedValue::Date },
                    { .name = "出库单价", .value = PostedValue::Stored, .stored = "出库单价" },
                    { .name = "申请数量", .value = PostedValue::Stored, .stored = "申请数量" },
                    { .name = "出库数量", .value = PostedValue::Quantity },
                    { .name = "批准人", .value = PostedValue::Stored, .stored = "批准人" },
                    { .name = "仓库编号", .value = PostedValue::Warehouse },
                    { .name = "定单状况", .value = PostedValue::Posted },
                    { .name = "备注", .value = PostedValue::Stored, .stored = "备注" },
                },
                .zeroWritesNoRow = true,
            },
            .window = WindowDesign {
                .caption = "新增出库单",
                .heading = "领  料  单",
                .widthTwips = 12720,
                .heightTwips = 6465,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1800 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 700 },
                    { .name = "申请数量", .caption = "申请数量", .widthTwips = 1100 },
                    { .name = "数量", .caption = "实领数量", .widthTwips = 1100 },
                    { .name = "单价", .caption = "单价", .widthTwips = 1100 },
                    { .name = "金额", .caption = "金额", .widthTwips = 1200 },
                    { .name = "备注", .caption = "工程名称", .widthTwips = 1800 },
                },
                .handlerLabel = "领料人:",
                .departmentLabel = "领料部门:",
                .hint = "1.新增领料单-->>2.在“单据查询”中查询“领料单”的表里双击某“已批准/"
                    "未审核”记录即显示“领料单”-->>3.填写“实领数量”-->>4.点击“审核保存”",
                .publishName = "打印",
                .publishCaption = "发  布",
                .postName = "保存",
                .printName = "XPBut打印",
                .otherAmount = true,
                .goodsPickTitle = "请选择出库货物",
                .promptText = "新货物申请领料，请批准！",
                .publishHandler = "PublishRequisition：",
                .postHandler = "PostRequisitionAsIssue：",
                .remarkPicksProject = true,
                .newQuantityOff = true,
                .lockBeforePrint = true,
                .modeLabel = "领  料  单",
                .shownCountsAsPending = true,
            },
            .toolbar = ToolbarEntry { .name = "asPopup19", .caption = " 新增领料单" },
        };
    }

    // Goods issued, written when a 领料单 is posted.
    DocumentTypeDefinition goodsOut()
    {
        // No window, toolbar, approval or one-step entry is set: the rows come from posting a 领料单
        // and reopen under that type. The names in requisition()'s postedColumns therefore have to
        // stay columns of this table. The balance line is tied to status 已审核. The 金额 column is
        // built from 出库单价 and 出库数量, not 申请数量, so with price 5, 10 asked for and 8 given it
        // concerns 5 and 8, an amount of 40. 备注 carries the project, as its caption 工程名称 shows,
        // and is indexed and compared without regard to case.
        return {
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
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "领取人", .width = 1200 },
                    { .select = "@.出库时间", .kind = QueryCell::Text, .caption = "出库时间", .width = 1200 },
                    { .select = "@.出库单价", .kind = QueryCell::Number, .caption = "出库单价", .width = 900 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "计量单位", .width = 900 },
                    { .select = "@.申请数量", .kind = QueryCell::Number, .caption = "申请数量", .width = 900 },
                    { .select = "@.出库数量", .kind = QueryCell::Number, .caption = "实领数量", .width = 900 },
                    { .select = "@.出库单价, @.出库数量", .kind = QueryCell::Product, .caption = "金额", .width = 900 },
                    { .select = "@.批准人", .kind = QueryCell::Text, .caption = "批准人", .width = 1000 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1200 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1300 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "工程名称", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "出库时间",
                .quantityColumn = "@.出库数量",
                .warehouseColumn = "@.仓库编号",
                .approval = false,
                .otherAmount = true,
            },
            .balance = {
                { .warehouseColumn = "仓库编号", .status = "已审核", .line = BalanceLine::Issued, .inflow = false },
            },
            .reopen = {
                { .status = "已审核", .state = DocState::PostedAs, .window = "领料单", .requery = false },
            },
            .reopenColumns = ReopenColumns { .date = "@.出库时间", .approver = "@.批准人", .warehouse = "仓库.仓库名称",
                .status = "@.定单状况", .price = "出库单价", .quantity = "申请数量" },
            .guardsProjects = true,
        };
    }

    // Goods borrowed in, into each line's warehouse.
    DocumentTypeDefinition borrowIn()
    {
        // Goods come from outside, so from is None, and to is Line: the grid has a 存放仓库 column,
        // and lineWarehouseMissing is the message for a line without one. 供应商编号 is filled with the
        // Receiver value, yet the window hides its 供应商 box and the listing neither joins nor shows
        // suppliers. An inner join on 供应商 would drop the rows that have no matching supplier, so
        // adding that column to the listing needs care. The balance line is tied to status 已处理,
        // which has to agree with what Done writes into 定单状况.
        return {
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
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "经办人", .width = 1200 },
                    { .select = "@.借入时间", .kind = QueryCell::Text, .caption = "借入时间", .width = 1200 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "计量单位", .width = 900 },
                    { .select = "@.借入数量", .kind = QueryCell::Number, .caption = "借入数量", .width = 900 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1200 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1000 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "备注", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "借入时间",
                .quantityColumn = "@.借入数量",
                .warehouseColumn = "@.仓库编号",
                .approval = false,
                .otherAmount = true,
            },
            .balance = {
                { .warehouseColumn = "仓库编号", .status = "已处理", .line = BalanceLine::BorrowedIn, .inflow = true },
            },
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
                .columns = {
                    { .name = "借入时间", .value = OneStepValue::Date },
                    { .name = "借入数量", .value = OneStepValue::Quantity },
                    { .name = "供应商编号", .value = OneStepValue::Receiver },
                    { .name = "仓库编号", .value = OneStepValue::To },
                    { .name = "定单状况", .value = OneStepValue::Done },
                    { .name = "备注", .value = OneStepValue::Remark },
                },
            },
            .window = WindowDesign {
                .caption = "新增借入单",
                .heading = "借  入  单",
                .widthTwips = 12270,
                .heightTwips = 5790,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1900 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 800 },
                    { .name = "数量", .caption = "数量", .widthTwips = 1100 },
                    { .name = "存放仓库", .caption = "存放仓库", .widthTwips = 1700 },
                    { .name = "备注", .caption = "备注", .widthTwips = 1800 },
                },
                .returnName = "XPButton3",
                .footer = {
                    { .caption = "经办人:", .name = "经办人" },
                    { .caption = "部门:", .name = "Text1" },
                },
                .hidden = { "供应商" },
                .otherAmount = true,
                .pickOnly = { "供应商" },
                .goodsPickTitle = "请选择借入货物",
            },
            .toolbar = ToolbarEntry { .name = "asPopup14", .caption = " 新增借入单" },
        };
    }

    // Goods lent out, from each line's warehouse.
    DocumentTypeDefinition lendOut()
    {
        // The counterpart of borrowIn(): from is Line and to is None, so the goods leave the
        // warehouse picked in the grid and the refusal text tells the stock left. 供应商 is no
        // supplier in this window: the footer captions that box 领取部门, receiverBox names it, and
        // its value goes into 供应商编号 as the Receiver. The 部门 column of the listing is something
        // else again, since it is read from 经办人.部门名称 and so follows the handler. As with 借入单, the
        // balance status 已处理 has to agree with what Done writes.
        return {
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
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "领取人", .width = 1200 },
                    { .select = "经办人.部门名称", .kind = QueryCell::Text, .caption = "部门", .width = 2000 },
                    { .select = "@.借出时间", .kind = QueryCell::Text, .caption = "借出时间", .width = 1200 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "计量单位", .width = 900 },
                    { .select = "@.借出数量", .kind = QueryCell::Number, .caption = "借出数量", .width = 900 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1200 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1000 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "备注", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "借出时间",
                .quantityColumn = "@.借出数量",
                .warehouseColumn = "@.仓库编号",
                .approval = false,
                .otherAmount = true,
            },
            .balance = {
                { .warehouseColumn = "仓库编号", .status = "已处理", .line = BalanceLine::LentOut, .inflow = false },
            },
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
                .columns = {
                    { .name = "借出时间", .value = OneStepValue::Date },
                    { .name = "借出数量", .value = OneStepValue::Quantity },
                    { .name = "供应商编号", .value = OneStepValue::Receiver },
                    { .name = "仓库编号", .value = OneStepValue::From },
                    { .name = "定单状况", .value = OneStepValue::Done },
                    { .name = "备注", .value = OneStepValue::Remark },
                },
            },
            .window = WindowDesign {
                .caption = "新增借出单",
                .heading = "借  出  单",
                .widthTwips = 12135,
                .heightTwips = 6105,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1900 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 800 },
                    { .name = "数量", .caption = "数量", .widthTwips = 1100 },
                    { .name = "存放仓库", .caption = "存放仓库", .widthTwips = 1700 },
                    { .name = "备注", .caption = "备注", .widthTwips = 1800 },
                },
                .returnName = "XPButton3",
                .footer = {
                    { .caption = "经办人:", .name = "经办人" },
                    { .caption = "部门:", .name = "Text1" },
                    { .caption = "领取部门", .name = "供应商" },
                },
                .otherAmount = true,
                .pickOnly = { "供应商" },
                .receiverBox = "供应商",
                .goodsPickTitle = "请选择借出货物",
                .goodsFromStock = true,
            },
            .toolbar = ToolbarEntry { .name = "asPopup18", .caption = "新增借出单" },
        };
    }

    // Goods moved from each line's warehouse to its target.
    DocumentTypeDefinition transfer()
    {
        // One row changes two warehouses, so there are two warehouse columns and two balance
        // lines. Moving 5 from warehouse 1 to warehouse 2 stores 原仓库编号 1, 目标仓库编号 2 and 调拔数量 5: 5
        // out for the first, 5 in for the second, and the total stays the same. The join already
        // uses 仓库 for the source, so the target's name comes from a subselect under the alias 目标;
        // a target that is not found gives NULL there and does not drop the row. The table has no
        // 定单状况, so neither balance line can name a status.
        return {
            .name = "调拔单",
            .prefix = "DB",
            .stock = StockDirection::Transfer,
            .tableColumns = " 调拔时间 TEXT, 调拔数量 INTEGER, 原仓库编号 INTEGER, 目标仓库编号 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("原仓库编号"), QStringLiteral("目标仓库编号") },
            .dateColumn = "调拔时间",
            .quantityColumn = "调拔数量",
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "经办人", .width = 1200 },
                    { .select = "@.调拔时间", .kind = QueryCell::Text, .caption = "调拔时间", .width = 1200 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "计量单位", .width = 900 },
                    { .select = "@.调拔数量", .kind = QueryCell::Number, .caption = "调拔数量", .width = 900 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "原存放仓库", .width = 1200 },
                    { .select = "(SELECT 仓库名称 FROM 仓库 AS 目标 WHERE 目标.编号 = @.目标仓库编号)", .kind = QueryCell::Text, .caption = "目标仓库", .width = 1200 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "备注", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.原仓库编号",
                .dateColumn = "调拔时间",
                .quantityColumn = "@.调拔数量",
                .approval = false,
                .otherAmount = false,
            },
            .balance = {
                { .warehouseColumn = "目标仓库编号", .status = nullptr, .line = BalanceLine::TransferredIn, .inflow = true },
                { .warehouseColumn = "原仓库编号", .status = nullptr, .line = BalanceLine::TransferredOut, .inflow = false },
            },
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
                .columns = {
                    { .name = "调拔时间", .value = OneStepValue::Date },
                    { .name = "调拔数量", .value = OneStepValue::Quantity },
                    { .name = "原仓库编号", .value = OneStepValue::From },
                    { .name = "目标仓库编号", .value = OneStepValue::To },
                    { .name = "备注", .value = OneStepValue::Remark },
                },
            },
            .window = WindowDesign {
                .caption = "新增调拔单",
                .heading = "调  拔  单",
                .widthTwips = 13905,
                .heightTwips = 5700,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1900 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 800 },
                    { .name = "数量", .caption = "数量", .widthTwips = 1100 },
                    { .name = "原存放仓库", .caption = "原存放仓库", .widthTwips = 1700 },
                    { .name = "目标存放仓库", .caption = "目标存放仓库", .widthTwips = 1700 },
                    { .name = "备注", .caption = "备注", .widthTwips = 2000 },
                },
                .returnName = "XPButton3",
                .footer = {
                    { .caption = "经办人:", .name = "经办人" },
                },
                .otherAmount = true,
                .goodsPickTitle = "请选择调拔货物",
                .goodsFromStock = true,
            },
            .toolbar = ToolbarEntry { .name = "asPopup9", .caption = "新增调拔单" },
        };
    }

    // Goods written off: published, approved, then posted out of the stock.
    DocumentTypeDefinition writeOff()
    {
        // Unlike the two request types, this one names no postedAs and no postedColumns: the goods
        // leave through its own balance line, which is tied to status 已审核. A row still waiting for
        // approval, approved or cancelled therefore has a status other than the one the balance
        // asks for. The table has no 批准人, so reopenColumns names no approver, and it names no date
        // either. The control names mislead: 打印 is the publishing button, captioned 发   布, while
        // printing belongs to 打印打印 and posting to 确认报损.
        return {
            .name = "报损单",
            .prefix = "BS",
            .stock = StockDirection::Out,
            .tableColumns
            = " 报损时间 TEXT, 报损单价 INTEGER, 报损数量 INTEGER, 仓库编号 INTEGER, 定单状况 TEXT, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "报损时间",
            .quantityColumn = "报损数量",
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物类别", .kind = QueryCell::Text, .caption = "货物类别", .width = 900 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 1200 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "经办人", .width = 1200 },
                    { .select = "@.报损时间", .kind = QueryCell::Text, .caption = "报损时间", .width = 1200 },
                    { .select = "@.报损单价", .kind = QueryCell::Number, .caption = "单价", .width = 600 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "单位", .width = 600 },
                    { .select = "@.报损数量", .kind = QueryCell::Number, .caption = "报损数量", .width = 900 },
                    { .select = "@.报损单价, @.报损数量", .kind = QueryCell::Product, .caption = "金额", .width = 900 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 1500 },
                    { .select = "@.定单状况", .kind = QueryCell::Text, .caption = "定单状况", .width = 1300 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "备注", .width = 1500 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "报损时间",
                .quantityColumn = "@.报损数量",
                .warehouseColumn = "@.仓库编号",
                .approval = true,
                .otherAmount = false,
                .helpTitle = "(注：1.新增报损单-->>2.在此数据表里双击“待批准”的某条记录即显示“报损单-->>点击“发布”，点击“批准报损单；",
                .helpLine = "     3.在单据查询表中找到“已批准/未审核”的报损单记录，双击弹出原始报损单-->>4.填写“实领数量”-->>5.点击“审核保存”（才正式算入报损成功）",
            },
            .balance = {
                { .warehouseColumn = "仓库编号", .status = "已审核", .line = BalanceLine::WrittenOff, .inflow = false },
            },
            .reopen = {
                { .status = "待批准", .state = DocState::Pending },
                { .status = "已批准/未审核", .state = DocState::Approved },
                { .status = "已审核", .state = DocState::Posted },
                { .status = "已取消", .state = DocState::Cancelled },
            },
            .reopenColumns = ReopenColumns {
                .warehouse = "仓库.仓库名称", .status = "@.定单状况", .price = "报损单价", .quantity = "报损数量" },
            .cancelWord = "报损",
            .approval = DocKind::WriteOff,
            .approvalSave = ApprovalSave {
                .handlerMissing = "请填写经办人!",
                .handlerFirst = true,
                .requested = false,
                .quantityMissing = " 请填写数量!",
                // No safety limit; a pair without stock holds 0.
                .safetyChecked = false,
                .unregisteredIsZero = true,
                .reopenedChecked = true,
                .publishRefused = " 报损失败,不能报损",
                .postQuantityMissing = " 请填写数量!",
                .postRefused = " 报损失败,不能报损",
            },
            .window = WindowDesign {
                .caption = "新增报损单",
                .heading = "报  损  单",
                .widthTwips = 11895,
                .heightTwips = 6030,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1500 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 2000 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1300 },
                    { .name = "单位", .caption = "单位", .widthTwips = 800 },
                    { .name = "数量", .caption = "数量", .widthTwips = 1200 },
                    { .name = "单价", .caption = "单价", .widthTwips = 1200 },
                    { .name = "金额", .caption = "金额", .widthTwips = 1300 },
                    { .name = "备注", .caption = "备注", .widthTwips = 2000 },
                },
                .handlerLabel = "经办人:",
                .departmentLabel = "部门:",
                .hint = "1.新增报损单-->>2.在“单据查询”中查询“报损单”的数据表里双击某“已批准/"
                    "未审核”记录即显示“报损单”-->>3.“审核保存”",
                .publishName = "打印",
                .publishCaption = "发   布",
                .postName = "确认报损",
                .printName = "打印打印",
                .otherAmount = true,
                .goodsPickTitle = "请选择报损货物",
                .goodsFromStock = true,
                .promptText = "货物申请报损，请批准！",
                .publishHandler = "PublishWriteOff：",
                .postHandler = "PostWriteOff：",
                .handlerPickOnly = true,
                .quietPrint = true,
            },
            .toolbar = ToolbarEntry { .name = "asPopup17", .caption = "新增报损单" },
        };
    }

    // Goods returned from the header's warehouse.
    DocumentTypeDefinition returnToStock()
    {
        // Despite the builder's name the goods leave the stock: the direction is Out, from is
        // Header and the balance line is no inflow. The table has neither 定单状况 nor a reopen list,
        // so the balance line carries no status. 供应商编号 exists in the table, but the save list does
        // not fill it and the window hides the 供应商 box, so the listing must not come to depend on
        // it through an inner join. The window is captioned 新增退货单, while name and toolbar say 退库单.
        return {
            .name = "退库单",
            .prefix = "TK",
            .stock = StockDirection::Out,
            .tableColumns
            = " 退库时间 TEXT, 退库单价 INTEGER, 退库数量 INTEGER, 供应商编号 TEXT COLLATE NOCASE, 仓库编号 "
              "INTEGER, 其它金额 INTEGER, 备注 TEXT",
            .warehouseColumns = { QStringLiteral("仓库编号") },
            .dateColumn = "退库时间",
            .quantityColumn = "退库数量",
            .query = {
                .columns = {
                    { .select = "@.单据编号", .kind = QueryCell::Text, .caption = "单据编号", .width = 1800 },
                    { .select = "货物信息.货物名称", .kind = QueryCell::Text, .caption = "货物名称", .width = 1500 },
                    { .select = "货物信息.货物规格", .kind = QueryCell::Text, .caption = "货物规格", .width = 900 },
                    { .select = "经办人.联系人", .kind = QueryCell::Text, .caption = "经办人", .width = 1200 },
                    { .select = "@.退库时间", .kind = QueryCell::Text, .caption = "退库时间", .width = 1200 },
                    { .select = "@.退库单价", .kind = QueryCell::Number, .caption = "退库单价", .width = 900 },
                    { .select = "货物信息.计量单位", .kind = QueryCell::Text, .caption = "计量单位", .width = 900 },
                    { .select = "@.退库数量", .kind = QueryCell::Number, .caption = "退库数量", .width = 900 },
                    { .select = "@.退库单价, @.退库数量", .kind = QueryCell::Product, .caption = "金额", .width = 900 },
                    { .select = "仓库.仓库名称", .kind = QueryCell::Text, .caption = "存放仓库", .width = 2000 },
                    { .select = "@.备注", .kind = QueryCell::Text, .caption = "备注", .width = 2000 },
                },
                .from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号",
                .dateColumn = "退库时间",
                .quantityColumn = "@.退库数量",
                .warehouseColumn = "@.仓库编号",
                .approval = false,
                .otherAmount = true,
            },
            .balance = {
                { .warehouseColumn = "仓库编号", .status = nullptr, .line = BalanceLine::Returned, .inflow = false },
            },
            .oneStep = OneStepKind::Return,
            .oneStepSave = OneStepSave {
                .from = OneStepWarehouse::Header,
                .to = OneStepWarehouse::None,
                .moveRefused = " 退库失败,不能退库",
                .stockLeft = ",库存剩余量为",
                .roomLeft = "",
                .informationIcon = true,
                .columns = {
                    { .name = "退库时间", .value = OneStepValue::Date },
                    { .name = "退库单价", .value = OneStepValue::Price },
                    { .name = "退库数量", .value = OneStepValue::Quantity },
                    { .name = "仓库编号", .value = OneStepValue::From },
                    { .name = "备注", .value = OneStepValue::Remark },
                },
            },
            .window = WindowDesign {
                .caption = "新增退货单",
                .heading = "退  库  单",
                .widthTwips = 11505,
                .heightTwips = 5715,
                .rows = 4,
                .columns = {
                    { .name = "货物编号", .caption = "货物编号", .widthTwips = 1400 },
                    { .name = "货名规格", .caption = "物料名称", .widthTwips = 1900 },
                    { .name = "规格", .caption = "规格", .widthTwips = 1200 },
                    { .name = "单位", .caption = "单位", .widthTwips = 800 },
                    { .name = "数量", .caption = "数量", .widthTwips = 1100 },
                    { .name = "单价", .caption = "单价", .widthTwips = 1000 },
                    { .name = "金额", .caption = "金额", .widthTwips = 1100 },
                    { .name = "备注", .caption = "备注", .widthTwips = 1600 },
                },
                .returnName = "XPButton1",
                .footer = {
                    { .caption = "经办人:", .name = "经办人" },
                    { .caption = "部门:", .name = "Text1" },
                    { .caption = "存放仓库", .name = "存放仓库" },
                },
                .hidden = { "供应商" },
                .otherAmount = true,
                .goodsPickTitle = "请选择入库货物",
            },
            .toolbar = ToolbarEntry { .name = "asPopup1", .caption = "新增退库单" },
        };
    }

} // namespace

namespace {

    // A text made when a definition is read, kept for the rest of the run as a definition's own are.
    const char* keptText(std::string text)
    {
        // A deque does not move its elements when it grows at the end, so the pointers handed out
        // stay good. A vector would move the strings, and the characters of a short string usually
        // lie inside the string object itself. This static is built while typeList() makes its
        // list, hence before that list is complete, so at program end the list goes first and its
        // fragments never outlast their texts.
        static std::deque<std::string> texts;
        // emplace_back returns the stored element, so the pointer belongs to the kept text and not
        // to the parameter, which ends with the call. Equal texts are not shared: each call adds
        // an entry and none is taken out, so the texts of a removed added type stay until the
        // program ends.
        return texts.emplace_back(std::move(text)).c_str();
    }

    // `fragment` with `table` wherever it names the type's own table (OwnTable).
    const char* withTable(const char* fragment, std::string_view table)
    {
        // A null fragment and one without the marker come back as they are, so 仓库.仓库名称 still
        // points at its literal and takes no room in keptText. The null test has to stand first,
        // because a string_view must not be built from a null pointer.
        if (!fragment || std::string_view(fragment).find(OwnTable) == std::string_view::npos)
            return fragment;
        // The work is done on a copy, since the fragment can be a string literal and those must
        // not be written to.
        std::string text(fragment);
        // The search goes on behind the inserted name, so the loop ends even if a table name held
        // the marker itself. For 请购单, 9 bytes in UTF-8, the fragment "@.请购单价, @.申请数量" is hit at 0;
        // the second marker stood at 16 and is found at 24, as the text grew by 8. The result is
        // "请购单.请购单价, 请购单.申请数量". replace takes out exactly one character, so the marker must stay
        // one character long.
        for (size_t at = text.find(OwnTable); at != std::string::npos; at = text.find(OwnTable, at + table.size()))
            text.replace(at, 1, table);
        // The local string ends with this function, so its own c_str() could not be returned;
        // keptText takes the string over and gives a pointer that lasts.
        return keptText(std::move(text));
    }

    // `type` as the lists read it: its SQL fragments naming its own table by name.
    DocumentTypeDefinition withOwnTable(DocumentTypeDefinition type)
    {
        // The name is not changed below, so this view holds for the whole function.
        const std::string_view table = type.name;
        // A Product column has two names in one select, parted by a comma, and both get the table
        // in one call. Subselects are covered too: the one for 目标仓库 in transfer() ends up asking
        // for 调拔单.目标仓库编号.
        for (QueryColumn& column : type.query.columns)
            column.select = withTable(column.select, table);
        // The loop runs over the addresses of the members so that each result can be written back.
        // query.dateColumn, the type's own dateColumn and quantityColumn and the balance entries
        // are not among them; they hold bare names such as 请购时间, and a marker put there would
        // reach its reader unreplaced.
        for (const char** fragment : { &type.query.from, &type.query.quantityColumn, &type.query.warehouseColumn })
            *fragment = withTable(*fragment, table);
        // 借入单, 借出单, 调拔单 and 退库单 give no reopenColumns and skip this part.
        if (type.reopenColumns) {
            ReopenColumns& columns = *type.reopenColumns;
            // These four name listed columns and must go through the same replacement as the
            // selects, or listedColumn would not find them: @.批准人 becomes 请购单.批准人 on both sides.
            // price and quantity are left out, as the definitions give them as bare column names.
            for (const char** select : { &columns.date, &columns.approver, &columns.warehouse, &columns.status })
                *select = withTable(*select, table);
        }
        // Returning the by-value parameter moves it, so the vectors inside are not copied once
        // more.
        return type;
    }

    // The program's types, and any a test added after them, with their tables' names.
    struct TypeList {
        // This order is the order of documentTypes() and of the table names, and the lookups take
        // the first match in it. The container is a deque so that adding a type at the end, or
        // taking it off, leaves pointers and references to the others valid; documentTypeNamed,
        // oneStepType and approvalType hand such ones out.
        std::deque<DocumentTypeDefinition> types = { withOwnTable(purchaseRequest()), withOwnTable(goodsIn()),
            withOwnTable(requisition()), withOwnTable(goodsOut()), withOwnTable(borrowIn()), withOwnTable(lendOut()),
            withOwnTable(transfer()), withOwnTable(writeOff()), withOwnTable(returnToStock()) };
        // The number of types before any addition, here 9. Members are initialised in the order
        // they are declared, so this one has to stay below types. It is not raised when a type is
        // added, and that is how AddedDocumentType can tell that one is there.
        std::size_t own = types.size();
        // Derived from types: whatever changes types has to call listTables() afterwards, as
        // typeList() and both ends of AddedDocumentType do.
        QStringList tables;

        // Rebuilds the names from the start, so one routine serves both adding and removing. The
        // list object itself stays, so a reference got from documentTables() shows the new names,
        // while iterators and references to single names end here.
        void listTables()
        {
            tables.clear();
            // The names keep the order of types, so the entry at index 3 is 出库单 in both.
            for (const DocumentTypeDefinition& type : types)
                tables << type.table();
        }
    };

    // Builds the list at its first call, so nothing here depends on the order in which the globals
    // of other source files are set up. The language runs the initialiser of such a static once,
    // even when two threads get here together.
    TypeList& typeList()
    {
        // The lambda fills the table names before the static counts as built, so no caller can
        // meet the types without their names.
        static TypeList list = [] {
            TypeList made;
            made.listTables();
            return made;
        }();
        // The reference is not const, because AddedDocumentType changes the list through it;
        // documentTypes() and documentTables() pass their parts on as const.
        return list;
    }

} // namespace

// The reference is to the live list, so a loop over it meets an added type as well. No type may be
// added or removed during such a loop, because growing a deque at its end makes its iterators
// invalid.
const std::deque<DocumentTypeDefinition>& documentTypes() { return typeList().types; }

// Both checks come before the list is touched, so a refused type leaves it as it was. A
// constructor that throws is followed by no destructor call, so nothing is taken off that was not
// put on. From here until the object ends, the new type takes part in the lookups by name and by
// kind, in reopenWindow and in requireDocumentTable.
AddedDocumentType::AddedDocumentType(DocumentTypeDefinition type)
{
    TypeList& list = typeList();
    // One added type at a time: with the program's nine, a size of 9 passes and 10 throws. The
    // destructor takes off the last entry without looking at it, and type() returns that entry, so
    // both rely on this check.
    if (list.types.size() != list.own)
        throw std::logic_error("another added document type is still there");
    // The table name is the key of documentTypeNamed, which stops at the first match, so a second
    // type of the same name could not be reached by it.
    if (documentTypeNamed(type.table()))
        throw std::logic_error(std::string("a document type named ") + type.name + " is there already");
    // An added definition is written with the marker like the program's own and gets its table
    // name in the same way. The parameter is moved from here, so it must not be read below; the
    // stored definition is reached through type().
    list.types.push_back(withOwnTable(std::move(type)));
    // Without this, requireDocumentTable would refuse the table of the type just added.
    list.listTables();
}

// Undoes the constructor. Pointers and references to the added definition end here, whether they
// came from type() or from a lookup; those to the program's own types stay valid.
AddedDocumentType::~AddedDocumentType()
{
    TypeList& list = typeList();
    list.types.pop_back();
    // This has to follow the removal: listTables() reads types as they stand, so the other order
    // would leave the removed table's name in the list.
    list.listTables();
}

// The last entry is this object's definition as long as the object lives, since it was appended at
// the end and no second one is let in.
const DocumentTypeDefinition& AddedDocumentType::type() const { return typeList().types.back(); }

// Finds a type by its table name, compared exactly and with regard to case. An unknown name gives
// nullptr and no exception, because the callers want different things: the constructor above takes
// null as leave to add the type, while reopenWindow turns it into an error. The pointer leads into
// the shared list and must not be deleted.
const DocumentTypeDefinition* documentTypeNamed(const QString& name)
{
    for (const DocumentTypeDefinition& type : documentTypes()) {
        if (name == type.table())
            return &type;
    }
    return nullptr;
}

// Returns the first type that carries this one-step kind. Five builders set one, and no two the
// same: goodsIn, borrowIn, lendOut, transfer and returnToStock. OneStepKind::Transfer, for
// example, passes over six entries and stops at 调拔单. An added type with a kind already in use
// stands behind these and would not be found here.
const DocumentTypeDefinition& oneStepType(OneStepKind kind)
{
    for (const DocumentTypeDefinition& type : documentTypes()) {
        if (type.oneStep == kind)
            return type;
    }
    // A reference cannot say that nothing was found, so a kind without a type has to throw.
    throw std::invalid_argument("no document type for a one-step kind");
}

// The same search by approval kind, which purchaseRequest, requisition and writeOff set. 入库单 and
// 出库单, which the first two are posted as, carry none, so an approval window always starts from the
// request and not from the posted document.
const DocumentTypeDefinition& approvalType(DocKind kind)
{
    for (const DocumentTypeDefinition& type : documentTypes()) {
        if (type.approval == kind)
            return type;
    }
    // std::invalid_argument is a kind of std::logic_error, so a handler for the latter also
    // catches this one, together with the throws of reopenWindow and listedColumn.
    throw std::invalid_argument("no document type for an approval window");
}

// Chooses the type under which a listed document is opened again. A 入库单 of status 已处理 names no
// window and stays with 入库单; one of status 已审核 names 请购单 and gives the purchase request. A 出库单 of
// status 已审核 gives 领料单 in the same way. The result is not null: either a type is found or the
// function throws.
const DocumentTypeDefinition* reopenWindow(const DocumentTypeDefinition& type, const ReopenState& reopen)
{
    // This is the address of the argument itself, so the definition passed in has to outlive the
    // use of the result; a temporary one would not.
    if (!reopen.window)
        return &type;
    // window holds the name of a type, not the caption of a window. Whoever renames a type has to
    // rename it in the reopen entries as well, since the mismatch shows only when such a document
    // is opened, not when the list is built.
    if (const DocumentTypeDefinition* named = documentTypeNamed(QString::fromUtf8(reopen.window)))
        return named;
    // The message names both types, the one looked for and the one whose reopen entry asked for
    // it.
    throw std::logic_error(std::string("no document type ") + reopen.window + " for " + type.name);
}

// Gives the place of a column in the type's listing, counted from 0, by the text of its select. It
// expects the finished text that withOwnTable left: for 请购单, "请购单.批准人" gives 10, while "@.批准人"
// matches no column and throws. A fragment in reopenColumns must therefore be spelled exactly like
// the one in query.columns, spaces included.
int listedColumn(const DocumentTypeDefinition& type, const char* select)
{
    // Null stands for a column the type does not have, as 报损单 names no approver. The caller has to
    // test for -1 before using the result as an index.
    if (!select)
        return -1;
    const std::vector<QueryColumn>& columns = type.query.columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The texts are compared, not the pointers: the same fragment rewritten twice lies at two
        // places in keptText. If two columns had the same select, the first would count.
        if (std::string_view(columns[i].select) == select)
            return int(i);
    }
    // A text that is given but not listed means that the definition contradicts itself, so it
    // throws and is not mixed up with the -1 of a column left out. A bare name such as 请购单价 ends
    // here too, because the listing has it with its table in front.
    throw std::logic_error(std::string("no listed column ") + select + " in " + type.name);
}

// The names stand in the order of documentTypes(), that of an added type last. The reference
// follows later additions and removals, so a caller that needs a fixed state has to take a copy.
const QStringList& documentTables() { return typeList().tables; }

// Lets a name pass only if it is the table of a listed type. A table name cannot be a bound
// parameter in SQL and has to stand in the statement's text, so it needs a check of its own. 仓库
// and 供应商 are refused although the listings join them, because they are not document types.
void requireDocumentTable(const QString& table)
{
    // contains compares whole names with regard to case, so a part of a table name, or one with a
    // space added, does not pass.
    if (!documentTables().contains(table))
        throw std::invalid_argument("not a document table: " + table.toStdString());
}

} // namespace warehouse
