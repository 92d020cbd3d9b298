#pragma once

// The lists the document pickers offer, as statements for selection::pick. A goods code is bound
// to each "?" (the holding and limit lists bind it to every "?"); quantities show in whole units.

#include <QString>

namespace warehouse::lists {

// The warehouses holding the goods, with its stock there: 编号, 仓库名称, 库存数量 (binds the code twice).
inline const QString WarehousesHolding = QStringLiteral(
    "SELECT 仓库.编号, 仓库.仓库名称, (SELECT SUM(库存数量) FROM 库存状况 WHERE 仓库编号 = 仓库.编号"
    " AND 货物编号 = ?) / 10000.0 AS 库存数量 FROM 仓库 WHERE 仓库.编号 IN (SELECT 仓库编号 FROM 库存状况"
    " WHERE 货物编号 = ?)");

// Every warehouse with the goods' maximum, its stock and the room left: 编号, 仓库名称, 最高限量,
// 库存量, 剩余限量; a warehouse without a stock row shows no 库存量 and no 剩余限量.
inline const QString WarehousesWithLimit = QStringLiteral(
    "SELECT 编号, 仓库名称, 最高限量 / 10000.0 AS 最高限量, 库存量 / 10000.0 AS 库存量, (最高限量 - 库存量) / 10000.0"
    " AS 剩余限量 FROM (SELECT 仓库.编号, 仓库.仓库名称, 货物信息.最高限量, (SELECT SUM(库存数量) FROM 库存状况"
    " WHERE 仓库编号 = 仓库.编号 AND 货物编号 = 货物信息.编号) AS 库存量 FROM 仓库, 货物信息 WHERE 货物信息.编号 = ?)");

// The same with the warehouse's own code: 序号, 仓库编号, 仓库名称, 最高限量, 库存量, 剩余限量.
inline const QString WarehousesWithLimitAndCode = QStringLiteral(
    "SELECT 序号, 仓库编号, 仓库名称, 最高限量 / 10000.0 AS 最高限量, 库存量 / 10000.0 AS 库存量, (最高限量 - 库存量)"
    " / 10000.0 AS 剩余限量 FROM (SELECT 仓库.编号 AS 序号, 仓库.仓库编号, 仓库.仓库名称, 货物信息.最高限量,"
    " (SELECT SUM(库存数量) FROM 库存状况 WHERE 仓库编号 = 仓库.编号 AND 货物编号 = 货物信息.编号) AS 库存量"
    " FROM 仓库, 货物信息 WHERE 货物信息.编号 = ?)");

// The stock view, one row per stock row: 编号 (goods), 货物名称, 库存数量, 最低限量, 最高限量, 存放仓库.
inline const QString StockView = QStringLiteral(
    "SELECT 库存状况.货物编号 AS 编号, 货物信息.货物名称, 库存状况.库存数量 / 10000.0 AS 库存数量,"
    " 货物信息.最低限量 / 10000.0 AS 最低限量, 货物信息.最高限量 / 10000.0 AS 最高限量, 仓库.仓库名称 AS 存放仓库"
    " FROM 库存状况, 货物信息, 仓库 WHERE 货物信息.编号 = 库存状况.货物编号 AND 仓库.编号 = 库存状况.仓库编号");

inline const QString AllGoods = QStringLiteral("SELECT 编号, 货物名称, 货物类别, 货物规格 FROM 货物信息");

inline const QString Handlers = QStringLiteral("SELECT 编号, 部门名称, 联系人, 电话号码, 手机, 职务, 备注 FROM 经办人");

inline const QString Suppliers = QStringLiteral("SELECT 编号, 供应商名称 FROM 供应商");

} // namespace warehouse::lists
