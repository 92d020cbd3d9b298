#include "shell/SystemSchema.h"

#include "orders/CustomerArchive.h"
#include "orders/ItemRepository.h"
#include "orders/OrderSchema.h"
#include "platform/accounts/UserTable.h"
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
    accounts::createUserTable(db);
}

void seedShellTables(db::Database& db)
{
    // What the warehouse initialisation leaves behind: one advanced user "admin" without a password.
    accounts::insertUser(
        db, QVariant(), QStringLiteral("admin"), accounts::StoredPassword::hash(QString()), QStringLiteral("高级用户"));
}

void registerAllSchemas()
{
    db::registerSchema({ "shell", createShellTables, seedShellTables,
        { { accounts::HashedPasswordsVersion, accounts::hashPlainPasswords } } });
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
