#pragma once

// Drives an open waybill window as a shop does with two parcels: one waybill printed directly,
// then the next through the template (its wait after printing cut short), then the window closed
// with its own button. The menu tests answer the window's modal run with it.

#include "waybill/WaybillWindow.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace waybilltest {

inline void printTwoWaybillsAndClose(waybill::WaybillWindow& window)
{
    for (const char* field : { "JJTel1", "sjname", "sjtel1", "sjdizhi", "JJwuName" })
        window.setBoxText(QString::fromUtf8(field), QString::fromUtf8(field) + QStringLiteral("甲"));
    QTest::mouseClick(window.XPBut单件打印[1], Qt::LeftButton);
    for (const char* field : { "sjname", "sjtel1", "sjdizhi", "JJwuName" })
        window.setBoxText(QString::fromUtf8(field), QString::fromUtf8(field) + QStringLiteral("乙"));
    QTest::mouseClick(window.XPBut单件打印[0], Qt::LeftButton);
    auto* wait = window.findChild<QTimer*>(QStringLiteral("templateWait"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wait && wait->isActive(); }, 10000));
    if (wait)
        wait->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowTitle() == window.carrier().printedCaption(); }, 10000));
    QTest::mouseClick(window.XPButton1, Qt::LeftButton);
}

} // namespace waybilltest
