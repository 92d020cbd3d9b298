#pragma once

// What the order query hands to the report print dialog: the report's titles by the period chosen
// at the moment of printing, and the grid settings a printed order list uses.

#include "orders/OrderQuery.h"

#include <QDate>
#include <QString>

namespace report {
class FlexGridModel;
}

namespace orders {

struct ReportTitles {
    QString title1;
    QString title2;
    QString pageFoot;
};

// Title1 is fixed; Title2 names the chosen period ("日期:" ... CR LF); the footer is empty.
ReportTitles orderReportTitles(QueryPeriod period, QDate today, QDate from, QDate to);

// General alignment (numbers right, text left) in every column and free merging. These stay on
// the grid on screen after printing.
void prepareGridForPrint(report::FlexGridModel& grid);

} // namespace orders
