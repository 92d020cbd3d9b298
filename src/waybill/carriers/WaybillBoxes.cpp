/*
 * Passes text and title to the base and keeps the field.
 */
#include "waybill/carriers/WaybillBoxes.h"

namespace waybill {

BoxRefusal::BoxRefusal(const QString& field, const QString& text, const QString& title)
    : Refusal(text, title)
    , m_field(field)
{
}

} // namespace waybill
