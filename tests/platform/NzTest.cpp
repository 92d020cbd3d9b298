// Database values shown as text: a null as nothing, or as 0 where a number is wanted.
#include "platform/Nz.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(Nz, NullAndNumbers)
{
    EXPECT_EQ(NzStr(QVariant()), QString());
    EXPECT_EQ(NzNumStr(QVariant()), QStringLiteral("0"));
    EXPECT_EQ(NzStr(QVariant(12)), QStringLiteral("12"));
    EXPECT_EQ(NzNumStr(QVariant(12.0)), QStringLiteral("12"));
    EXPECT_EQ(NzStr(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
}
