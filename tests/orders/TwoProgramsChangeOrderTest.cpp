// Two programs on one data folder change the same order, each from what it loaded before the other
// wrote: one change is stored, the other is refused in the shop's words, and the order stays one
// order with the stored change.

#include "orders/OrderRepository.h"
#include "support/AppFixture.h"
#include "support/TextRows.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TwoProgramsChangeOrderTest : public testsupport::AppFixture {
protected:
    // Starts one changer of order `key`, storing `mobile`; returns once it has loaded the order.
    std::unique_ptr<QProcess> start(qint64 key, const QString& mobile)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVELLA_HOME"), home());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QV_ORDER_CHANGER), { QString::number(key), mobile });
        while (!process->canReadLine() && process->state() != QProcess::NotRunning)
            process->waitForReadyRead(1000);
        EXPECT_EQ(QString::fromUtf8(process->readLine()), QStringLiteral("loaded\n"))
            << process->readAllStandardError().toStdString();
        return process;
    }
};

TEST_F(TwoProgramsChangeOrderTest, OneChangeIsStoredAndTheOtherIsRefused)
{
    orders::OrderFields fields;
    fields[0] = QStringLiteral("杨过");
    fields[2] = QStringLiteral("13900000000");
    fields[3] = QStringLiteral("北京");
    fields[7] = QStringLiteral("96.5");
    fields[11] = QStringLiteral("8");
    const qint64 key = orders::OrderRepository(db()).insert(orders::checkOrder(fields));

    const QString mobiles[] = { QStringLiteral("13811111111"), QStringLiteral("13822222222") };
    const std::unique_ptr<QProcess> programs[] = { start(key, mobiles[0]), start(key, mobiles[1]) };
    for (const auto& program : programs)
        program->write("go\n");
    QStringList answers;
    QString storedMobile;
    for (size_t i = 0; i < 2; ++i) {
        QProcess& program = *programs[i];
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(program.readAllStandardError().toStdString(), "");
        const QString answer = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
        answers << answer.section(QLatin1Char(' '), 0, 0);
        if (answer.startsWith(QStringLiteral("changed")))
            storedMobile = mobiles[i];
        else
            EXPECT_EQ(answer, QStringLiteral("refused 这条记录已被另一个程序修改或删除，请重新打开后再修改"));
    }
    answers.sort();
    EXPECT_EQ(answers, (QStringList { QStringLiteral("changed"), QStringLiteral("refused") }));

    const std::vector<QStringList> rows = testsupport::rowsOf(orders::OrderRepository(db()).listRows());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(3), storedMobile);
    EXPECT_EQ(rows[0].value(4), QStringLiteral("北京"));
    EXPECT_EQ(rows[0].value(8), QStringLiteral("96.5"));
}

} // namespace
