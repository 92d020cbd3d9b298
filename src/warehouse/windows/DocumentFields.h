#pragma once

// The window fields of the approval windows (DocumentWindow), kept from one opening of a type's
// window to the next: a later opening finds the keys and serial of the last one. Whoever opens the
// windows owns them (the running program, for as long as it runs) and hands them down in the
// windows' context; nothing keeps them process-wide.

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <string>

namespace warehouse {

struct DocumentTypeDefinition;

// The window fields of one type's window.
struct DocumentFields {
    qint64 DocSerial = 0;
    QString DocWarehouseId;
    QString DocHandlerId;
    std::array<QString, 8> RowSupplierIds {};
    // The number of the document the last posting wrote (出库单, 入库单).
    QString PostedDocNumber;
};

// The fields of every type's window, by the type's name: a type's fields stay its own whatever
// else the list of types holds.
class KeptDocumentFields {
public:
    DocumentFields& of(const DocumentTypeDefinition& type);

private:
    std::map<std::string, DocumentFields, std::less<>> m_fields;
};

} // namespace warehouse
