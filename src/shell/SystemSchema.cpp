#include "shell/SystemSchema.h"

#include "orders/CustomerArchive.h"
#include "orders/ItemRepository.h"
#include "orders/OrderSchema.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Settings.h"
#include "shell/MenuPictureStore.h"
#include "warehouse/WarehouseSchema.h"
#include "waybill/RegionTables.h"
#include "waybill/WaybillSchema.h"

namespace shell {

void createShellTables(db::Database& db)
{
    db::createSettingsTables(db);
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS 用户管理 (ID TEXT, 用户名 TEXT COLLATE NOCASE, 用户密码 TEXT,"
                              " 用户权限 TEXT)"));
}

void seedShellTables(db::Database& db)
{
    // What the warehouse initialisation leaves behind: one advanced user "admin" without a password.
    db::exec(db, QStringLiteral("INSERT INTO 用户管理 (用户名, 用户密码, 用户权限) VALUES (?, ?, ?)"),
        { QStringLiteral("admin"), QString(""), QStringLiteral("高级用户") });
}

void registerAllSchemas()
{
    db::registerSchema({ "shell", createShellTables, seedShellTables });
    db::registerSchema({ "menuPictures", createMenuPictureTables, nullptr });
    db::registerSchema({ "orders", orders::createOrderTables, nullptr });
    db::registerSchema({ "shippingItems", orders::createItemTables, nullptr });
    db::registerSchema({ "customerArchive", orders::createArchiveTables, nullptr });
    db::registerSchema({ "waybill", waybill::createWaybillTables, nullptr });
    db::registerSchema({ "regions", waybill::createRegionTables, nullptr });
    db::registerSchema({ "warehouse", warehouse::createWarehouseTables, warehouse::seedWarehouseTables,
        warehouse::warehouseUpgrades() });
}

} // namespace shell
