#pragma once

// The boxes of a waybill as the print reads them, and the refusal over one box's text: a carrier's
// check hook reads the boxes and throws the refusal, the waybill window fills the one and catches the
// other, so both live with the carriers, below the window.

#include "platform/Refusal.h"

#include <QHash>
#include <QString>

namespace waybill {

// A field box as the print reads it: its Left and Top on the waybill picture (twips) and its text.
struct FieldBox {
    double left = 0;
    double top = 0;
    QString text;
};
// Boxes by field name. A field without an entry is at its design position with no text.
using WaybillBoxes = QHash<QString, FieldBox>;

// A print refused over one box's text: shown with an OK button only, then the focus goes to
// that box. Thrown before anything is printed or stored.
class BoxRefusal : public platform::Refusal {
public:
    BoxRefusal(const QString& field, const QString& text, const QString& title);
    const QString& field() const { return m_field; }

private:
    QString m_field;
};

} // namespace waybill
