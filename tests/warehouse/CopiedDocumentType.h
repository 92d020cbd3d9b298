// A copy of one of the program's document types under a name of its own, as the README's recipe has
// a maintainer write one, added to the definitions for one test.
#pragma once

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/WarehouseSchema.h"

#include <QString>
#include <deque>
#include <memory>
#include <string>

namespace warehousetest {

// A text a copied definition points at, kept for the rest of the run as a definition's texts are.
inline const char* keptText(const QString& text)
{
    static std::deque<std::string> texts;
    return texts.emplace_back(text.toStdString()).c_str();
}

// `text` with `from` replaced by `to`: the same pointer when it does not contain `from`.
inline const char* renamedText(const char* text, const QString& from, const QString& to)
{
    if (!text || !QString::fromUtf8(text).contains(from))
        return text;
    return keptText(QString::fromUtf8(text).replace(from, to));
}

// The heading of a type's window: its name with two blanks between the characters ("报  废  单").
inline QString spacedName(const QString& name)
{
    QStringList characters;
    for (const QChar c : name)
        characters << QString(c);
    return characters.join(QStringLiteral("  "));
}

// `original` copied under `name`, numbered with `prefix`, as the recipe has it: the function
// copied and renamed, so every text that names the table (the listed columns and joins, the columns
// its stored lines re-open from, the window's caption and heading, the toolbar button) names the
// copy's, while its columns, flows, words and window stay the original's, and without the kind
// that names the original.
inline warehouse::DocumentTypeDefinition copiedType(
    const warehouse::DocumentTypeDefinition& original, const char* name, const char* prefix)
{
    // The table is named in the statements' texts as "报损单." before a column ("报损单.报损单价").
    const QString from = QString::fromUtf8(original.name) + QLatin1Char('.');
    const QString to = QString::fromUtf8(name) + QLatin1Char('.');
    warehouse::DocumentTypeDefinition copy = original;
    copy.name = name;
    copy.prefix = prefix;
    // The kinds name the program's own types (approvalType, oneStepType); a new type needs none.
    copy.approval.reset();
    copy.oneStep.reset();
    for (warehouse::QueryColumn& column : copy.query.columns)
        column.select = renamedText(column.select, from, to);
    copy.query.from = renamedText(copy.query.from, from, to);
    copy.query.quantityColumn = renamedText(copy.query.quantityColumn, from, to);
    copy.query.warehouseColumn = renamedText(copy.query.warehouseColumn, from, to);
    if (copy.reopenColumns) {
        warehouse::ReopenColumns& columns = *copy.reopenColumns;
        for (const char** select : { &columns.date, &columns.approver, &columns.warehouse, &columns.status })
            *select = renamedText(*select, from, to);
    }
    if (copy.window) {
        copy.window->caption
            = renamedText(copy.window->caption, QString::fromUtf8(original.name), QString::fromUtf8(name));
        copy.window->heading = keptText(spacedName(QString::fromUtf8(name)));
    }
    if (copy.toolbar)
        copy.toolbar->name = keptText(QString::fromUtf8(copy.toolbar->name) + QStringLiteral("Copy"));
    return copy;
}

// `type` added to the definitions while the object lives, and the test's database brought up to it
// as start-up brings a data folder made before the type: its table and indexes by the schema, its
// numbering rule by the upgrade.
class CopiedTypeInDatabase {
public:
    CopiedTypeInDatabase(db::Database& database, warehouse::DocumentTypeDefinition type)
        : m_added(std::make_unique<warehouse::AddedDocumentType>(std::move(type)))
    {
        warehouse::createWarehouseTables(database);
        for (const db::SchemaUpgrade& upgrade : warehouse::warehouseUpgrades()) {
            if (upgrade.version == warehouse::DocumentNumberingRulesVersion)
                upgrade.apply(database);
        }
    }

    const warehouse::DocumentTypeDefinition& type() const { return m_added->type(); }

private:
    std::unique_ptr<warehouse::AddedDocumentType> m_added;
};

} // namespace warehousetest
